// korvel-plancher-fenetre: the floor of the window start-up benchmarks. A bare WebKitGTK window of
// the application's size loads a trivial page from the same kind of custom URI scheme, prints
// "premier-rendu" once that page was painted (measured as the real window measures itself) and
// exits. What the real window takes beyond this floor is the application's own start-up.
// Run under a display; the profile folders follow XDG_DATA_HOME and XDG_CACHE_HOME.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "configuration.hpp"
#include "platform/gtk/mesure_rendu.hpp"
#include "platform/gtk/objet_g.hpp"

namespace {

using korvel::plateforme::ObjetG;
using korvel::plateforme::OctetsG;

constexpr std::string_view PAGE =
    "<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\"><title>Plancher</title></head>"
    "<body><div id=\"root\"><p>Plancher de démarrage</p></div></body></html>";

std::filesystem::path dossier_xdg(const char* variable, const char* defaut_sous_home) {
  if (const char* valeur = std::getenv(variable); valeur != nullptr && valeur[0] == '/') return valeur;
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    return std::filesystem::path(home) / defaut_sous_home;
  }
  return std::filesystem::temp_directory_path();
}

// Every address of the scheme answers the same page, from memory, as the asset store would.
void servir_page(WebKitURISchemeRequest* requete, gpointer) {
  const OctetsG octets(g_bytes_new_static(PAGE.data(), PAGE.size()));
  const ObjetG<GInputStream> flux(g_memory_input_stream_new_from_bytes(octets.get()));
  const ObjetG<WebKitURISchemeResponse> reponse(
      webkit_uri_scheme_response_new(flux.get(), static_cast<gint64>(PAGE.size())));
  webkit_uri_scheme_response_set_status(reponse.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(reponse.get(), "text/html");
  webkit_uri_scheme_request_finish_with_response(requete, reponse.get());
}

void rendu_fait(GObject* objet, GAsyncResult* resultat, gpointer fenetre) {
  GError* erreur = nullptr;
  const ObjetG<JSCValue> valeur(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(objet), resultat, &erreur));
  if (erreur != nullptr) g_error_free(erreur);
  std::cout << korvel::plateforme::LIGNE_PREMIER_RENDU << std::endl;
  gtk_widget_destroy(GTK_WIDGET(fenetre));
}

void chargement_change(WebKitWebView* vue, WebKitLoadEvent evenement, gpointer) {
  if (evenement != WEBKIT_LOAD_FINISHED) return;
  const auto attente = korvel::plateforme::script_attente_rendu("");
  webkit_web_view_call_async_javascript_function(vue, attente.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                 rendu_fait, gtk_widget_get_toplevel(GTK_WIDGET(vue)));
}

}  // namespace

int main() {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::cerr << "impossible d'ouvrir l'affichage graphique" << std::endl;
    return 1;
  }
  const korvel::ConfigurationApplication configuration;
  const auto donnees = dossier_xdg("XDG_DATA_HOME", ".local/share") / "korvel-plancher";
  const auto cache = dossier_xdg("XDG_CACHE_HOME", ".cache") / "korvel-plancher";
  const ObjetG<WebKitWebsiteDataManager> gestionnaire(
      WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", donnees.c_str(),
                                               "base-cache-directory", cache.c_str(), nullptr)));
  const ObjetG<WebKitWebContext> contexte(webkit_web_context_new_with_website_data_manager(gestionnaire.get()));
  const std::string schema(korvel::SCHEMA_APPLICATION);
  webkit_web_context_register_uri_scheme(contexte.get(), schema.c_str(), servir_page, nullptr, nullptr);
  WebKitSecurityManager* securite = webkit_web_context_get_security_manager(contexte.get());
  webkit_security_manager_register_uri_scheme_as_secure(securite, schema.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, schema.c_str());

  // The window owns the web view and GTK owns the window until it is destroyed.
  GtkWidget* fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(fenetre), configuration.largeur, configuration.hauteur);
  g_signal_connect(fenetre, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  auto* vue = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexte.get(), nullptr));
  g_signal_connect(vue, "load-changed", G_CALLBACK(chargement_change), nullptr);

  const std::string adresse = std::string(korvel::ORIGINE_APPLICATION) + "/index.html";
  webkit_web_view_load_uri(vue, adresse.c_str());
  gtk_container_add(GTK_CONTAINER(fenetre), GTK_WIDGET(vue));
  gtk_widget_show_all(fenetre);
  gtk_main();
  return 0;
}
