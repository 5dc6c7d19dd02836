#include "platform/gtk/schema_gtk.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "commandes/pont.hpp"
#include "commun/resultat.hpp"
#include "configuration.hpp"
#include "platform/gtk/objet_g.hpp"

namespace korvel::plateforme {

namespace {

/** Answers a request of the scheme, never to be cached; a page comes with its security policy. */
void repondre(WebKitURISchemeRequest* requete, int statut, std::string_view octets, const std::string& type_mime) {
  const OctetsG copie(g_bytes_new(octets.data(), octets.size()));
  const ObjetG<GInputStream> flux(g_memory_input_stream_new_from_bytes(copie.get()));
  const ObjetG<WebKitURISchemeResponse> reponse(
      webkit_uri_scheme_response_new(flux.get(), static_cast<gint64>(octets.size())));
  webkit_uri_scheme_response_set_status(reponse.get(), static_cast<guint>(statut), nullptr);
  webkit_uri_scheme_response_set_content_type(reponse.get(), type_mime.c_str());
  SoupMessageHeaders* entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(entetes, "Cache-Control", "no-store");
  if (type_mime == "text/html") {
    soup_message_headers_append(entetes, "Content-Security-Policy", std::string(POLITIQUE_SECURITE).c_str());
  }
  webkit_uri_scheme_response_set_http_headers(reponse.get(), entetes);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(requete, reponse.get());
}

// --- korvel://app/_enregistrement: generated files as raw bytes -------------------------------

void repondre_texte(WebKitURISchemeRequest* requete, const fichiers::ReponseEnregistrement& reponse) {
  repondre(requete, reponse.statut, reponse.texte, "text/plain; charset=utf-8");
}

/** One request to the file endpoint: prepared on the main thread, run by a worker, answered back on the main thread. */
struct Reception {
  std::shared_ptr<fichiers::EnregistrementsEnCours> envois;
  ObjetG<WebKitURISchemeRequest> requete;
  ObjetG<GInputStream> corps;  // null without a body
  std::string methode;
  std::string chemin;
  std::string parametres;
  fichiers::ReponseEnregistrement reponse;
};

// Runs on a worker of GLib's pool: the body is read and written to the file there, so a file of
// hundreds of megabytes never holds up the window. The worker only reads the body's stream, which
// the main thread leaves alone until the answer.
void recevoir_dans_fil(GTask* tache, gpointer, gpointer donnees, GCancellable*) {
  auto& reception = *static_cast<Reception*>(donnees);
  GInputStream* corps = reception.corps.get();
  reception.reponse =
      reception.envois->traiter(reception.methode, reception.chemin, reception.parametres,
                                [corps](char* tampon, std::size_t taille) -> Resultat<std::size_t> {
                                  if (corps == nullptr) return std::size_t{0};
                                  GError* erreur = nullptr;
                                  const gssize lus = g_input_stream_read(corps, tampon, taille, nullptr, &erreur);
                                  if (lus < 0) {
                                    std::string message = erreur != nullptr ? erreur->message : "lecture interrompue";
                                    g_clear_error(&erreur);
                                    return Erreur{std::move(message)};
                                  }
                                  return static_cast<std::size_t>(lus);
                                });
  g_task_return_boolean(tache, TRUE);
}

void reception_terminee(GObject*, GAsyncResult*, gpointer donnees) {
  const std::unique_ptr<Reception> reception(static_cast<Reception*>(donnees));
  repondre_texte(reception->requete.get(), reception->reponse);
}

void recevoir_fichier(WebKitURISchemeRequest* requete, const EtatSchema& etat, std::string_view uri) {
  // Only the application's own page, in this window, saves files: the scheme is served to no
  // other view, and the window shows nothing but the application.
  const char* page = webkit_web_view_get_uri(etat.vue);
  if (webkit_uri_scheme_request_get_web_view(requete) != etat.vue || page == nullptr || !adresse_application(page)) {
    repondre_texte(requete, {403, "Enregistrement refusé hors de l'application."});
    return;
  }
  auto reception = std::make_unique<Reception>();
  reception->envois = etat.envois;
  reception->requete.reset(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(requete)));
  const char* methode = webkit_uri_scheme_request_get_http_method(requete);
  reception->methode = methode != nullptr ? methode : "GET";
  const char* chemin = webkit_uri_scheme_request_get_path(requete);
  reception->chemin = chemin != nullptr ? chemin : "";
  if (const auto debut = uri.find('?'); debut != std::string_view::npos) {
    const auto suite = uri.substr(debut + 1);
    reception->parametres = suite.substr(0, suite.find('#'));
  }
  // The page sends each piece as an ArrayBuffer view, never a Blob, whose body this process
  // cannot resolve. Other methods are refused without their body being read.
  if (reception->methode == "POST") reception->corps.reset(webkit_uri_scheme_request_get_http_body(requete));
  const ObjetG<GTask> tache(g_task_new(nullptr, nullptr, reception_terminee, reception.get()));
  g_task_set_task_data(tache.get(), reception.release(), nullptr);
  g_task_run_in_thread(tache.get(), recevoir_dans_fil);
}

// --- korvel://app/ ---------------------------------------------------------------------------

void servir_requete(WebKitURISchemeRequest* requete, gpointer donnees) {
  const auto* etat = static_cast<const EtatSchema*>(donnees);
  const char* uri = webkit_uri_scheme_request_get_uri(requete);
  if (uri == nullptr || !adresse_application(uri)) {
    GError* brute = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Adresse hors de l'application");
    webkit_uri_scheme_request_finish_error(requete, brute);
    g_error_free(brute);
    return;
  }
  const char* chemin_brut = webkit_uri_scheme_request_get_path(requete);
  if (chemin_brut != nullptr && fichiers::chemin_enregistrement(chemin_brut)) {
    recevoir_fichier(requete, *etat, uri);
    return;
  }
  const TexteG chemin(g_uri_unescape_string(chemin_brut != nullptr ? chemin_brut : "", nullptr));
  auto actif = etat->magasin.resoudre(chemin ? chemin.get() : "");
  if (!actif) {
    GError* brute = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Introuvable");
    webkit_uri_scheme_request_finish_error(requete, brute);
    g_error_free(brute);
    return;
  }
  repondre(requete, 200, actif->octets, actif->type_mime);
}

}  // namespace

void servir_schema_application(WebKitWebContext* contexte, EtatSchema& etat) {
  const std::string schema(SCHEMA_APPLICATION);
  webkit_web_context_register_uri_scheme(contexte, schema.c_str(), servir_requete, &etat, nullptr);
  // Registered as secure so the page is a secure context (Web Crypto, storage), and CORS-enabled
  // so its module script and style sheet load with `crossorigin`.
  WebKitSecurityManager* securite = webkit_web_context_get_security_manager(contexte);
  webkit_security_manager_register_uri_scheme_as_secure(securite, schema.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, schema.c_str());
}

}  // namespace korvel::plateforme
