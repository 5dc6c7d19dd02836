#pragma once
// Ownership of GLib references: every GObject, GBytes and g_malloc'd text we create is released
// by its owner's destructor.

#include <glib-object.h>

#include <memory>

namespace korvel::plateforme {

struct LibererObjetG {
  void operator()(gpointer objet) const {
    if (objet != nullptr) g_object_unref(objet);
  }
};
template <class T>
using ObjetG = std::unique_ptr<T, LibererObjetG>;

struct LibererOctetsG {
  void operator()(GBytes* octets) const { g_bytes_unref(octets); }
};
using OctetsG = std::unique_ptr<GBytes, LibererOctetsG>;

struct LibererTexteG {
  void operator()(char* texte) const { g_free(texte); }
};
using TexteG = std::unique_ptr<char, LibererTexteG>;

}  // namespace korvel::plateforme
