// The GTK 3 + WebKitGTK backend: the main window, its web view (whose korvel://app/ scheme
// schema_gtk.cpp serves from the asset store), the native bridge and the automation hooks for
// WebKitWebDriver.

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commandes/fichiers.hpp"
#include "commandes/pont.hpp"
#include "instance.hpp"
#include "platform/gtk/fenetre.hpp"
#include "platform/gtk/mesure_rendu.hpp"
#include "platform/gtk/objet_g.hpp"
#include "platform/gtk/schema_gtk.hpp"
#include "platform/posix/verrou.hpp"
#include "version.hpp"

namespace korvel::plateforme {

namespace {

/** Everything the callbacks need; lives on the stack of executer_application for the whole loop. */
struct Application {
  const ConfigurationApplication& configuration;
  const TableCommandes& commandes;
  ReglagesImpression& impression;
  RepartiteurPont& pont;
  std::string cle_pont;
  /** What the korvel://app/ scheme serves from, with the window's view (the bridge's and automation's too). */
  EtatSchema schema;
  // Set when the start-up is measured: the performance mark to wait for, "" for the first frame.
  std::optional<std::string> mesure_demarrage = std::nullopt;
};

bool est_origine_application(std::string_view uri) { return adresse_application(uri); }

std::filesystem::path dossier_xdg(const char* variable, const char* defaut_sous_home) {
  if (const char* valeur = std::getenv(variable); valeur != nullptr && valeur[0] == '/') return valeur;
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    return std::filesystem::path(home) / defaut_sous_home;
  }
  return std::filesystem::temp_directory_path();
}

// --- Native bridge ---------------------------------------------------------------------------

struct LibererReponse {
  void operator()(WebKitScriptMessageReply* reponse) const { webkit_script_message_reply_unref(reponse); }
};
using ReponseScript = std::shared_ptr<WebKitScriptMessageReply>;

/** Runs a task on the main thread from any thread: an idle callback owns it until it has run. */
void vers_fil_principal(std::function<void()> tache) {
  auto possedee = std::make_unique<std::function<void()>>(std::move(tache));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer donnees) -> gboolean {
        (*static_cast<std::function<void()>*>(donnees))();
        return G_SOURCE_REMOVE;
      },
      possedee.release(),
      [](gpointer donnees) {
        const std::unique_ptr<std::function<void()>> liberee(static_cast<std::function<void()>*>(donnees));
      });
}

gboolean recevoir_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reponse,
                          gpointer donnees) {
  auto* application = static_cast<Application*>(donnees);
  // Only the application's own pages may reach the native commands; the bridge's key (checked by
  // the dispatcher) also tells the top frame's bridge script from any other frame's message.
  const char* uri = webkit_web_view_get_uri(application->schema.vue);
  if (uri == nullptr || !est_origine_application(uri)) {
    webkit_script_message_reply_return_error_message(reponse, std::string(REFUS_HORS_APPLICATION).c_str());
    return TRUE;
  }
  const TexteG json(jsc_value_to_json(message, 0));
  // The reply and the message's context are kept until the answer, which may come later.
  const ReponseScript reponse_gardee(webkit_script_message_reply_ref(reponse), LibererReponse{});
  const std::shared_ptr<JSCContext> contexte(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))),
                                             LibererObjetG{});
  application->pont.traiter(json ? json.get() : "", [reponse_gardee, contexte](ResultatCommande resultat) {
    if (!resultat) {
      webkit_script_message_reply_return_error_message(reponse_gardee.get(), resultat.erreur().c_str());
      return;
    }
    const ObjetG<JSCValue> valeur(resultat.valeur() ? jsc_value_new_string(contexte.get(), resultat.valeur()->c_str())
                                                    : jsc_value_new_null(contexte.get()));
    webkit_script_message_reply_return_value(reponse_gardee.get(), valeur.get());
  });
  return TRUE;
}

// --- Navigation ------------------------------------------------------------------------------

gboolean decider_navigation(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* requete = webkit_navigation_action_get_request(action);
  const std::string_view uri = webkit_uri_request_get_uri(requete);
  // The window shows the application and nothing else: outside links go through the native
  // command that opens them in the user's own browser, and no page may open a second window.
  const bool permise = type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && navigation_permise(uri);
  if (permise) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// The page (window.close()) or the automation session asks to close the view: close the window,
// which ends the event loop and the process.
void fermeture_demandee(WebKitWebView* vue, gpointer) { gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(vue))); }

// --- Printing --------------------------------------------------------------------------------

/** For tests: the print dialog confirms itself, printing into this PDF file. */
constexpr const char* VARIABLE_IMPRESSION_PDF = "KORVEL_IMPRESSION_PDF";
constexpr const char* IMPRIMANTE_FICHIER = "Print to File";
constexpr guint INTERVALLE_CONFIRMATION_MS = 50;

void impression_terminee(WebKitPrintOperation*, gpointer) { std::cout << "impression-terminee" << std::endl; }

// Under test, answers the system print dialog as a user would: once the file printer is
// selected, press "Print".
gboolean confirmer_dialogue_impression(gpointer) {
  const std::unique_ptr<GList, void (*)(GList*)> fenetres(gtk_window_list_toplevels(), g_list_free);
  for (GList* element = fenetres.get(); element != nullptr; element = element->next) {
    if (!GTK_IS_PRINT_UNIX_DIALOG(element->data)) continue;
    auto* dialogue = GTK_PRINT_UNIX_DIALOG(element->data);
    GtkPrinter* imprimante = gtk_print_unix_dialog_get_selected_printer(dialogue);
    if (imprimante == nullptr || std::string_view(gtk_printer_get_name(imprimante)) != IMPRIMANTE_FICHIER) {
      return G_SOURCE_CONTINUE;
    }
    gtk_dialog_response(GTK_DIALOG(dialogue), GTK_RESPONSE_OK);
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

// window.print() of the page or of one of its frames: WebKit's own handler shows the system print
// dialog for the frame that asked; here it only gets A4 paper in the orientation the page
// announced for this print (the web view ignores @page sizes) and, under test, the file printer.
// Landscape is an A4 sheet turned (297 × 210 mm) rather than the landscape orientation, with
// which this web view prints blank pages.
gboolean impression_demandee(WebKitWebView*, WebKitPrintOperation* operation, gpointer donnees) {
  auto& application = *static_cast<Application*>(donnees);
  const bool paysage = application.impression.paysage.exchange(false);
  const ObjetG<GtkPageSetup> mise_en_page(gtk_page_setup_new());
  GtkPaperSize* a4 = paysage ? gtk_paper_size_new_custom("iso_a4_paysage", "A4 paysage", 297, 210, GTK_UNIT_MM)
                             : gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size(mise_en_page.get(), a4);
  gtk_paper_size_free(a4);
  webkit_print_operation_set_page_setup(operation, mise_en_page.get());

  const char* fichier = std::getenv(VARIABLE_IMPRESSION_PDF);
  if (fichier != nullptr && fichier[0] == '/') {
    const TexteG uri(g_filename_to_uri(fichier, nullptr, nullptr));
    const ObjetG<GtkPrintSettings> reglages(gtk_print_settings_new());
    gtk_print_settings_set_printer(reglages.get(), IMPRIMANTE_FICHIER);
    gtk_print_settings_set(reglages.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(reglages.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
    webkit_print_operation_set_print_settings(operation, reglages.get());
    g_signal_connect(operation, "finished", G_CALLBACK(impression_terminee), nullptr);
    g_timeout_add(INTERVALLE_CONFIRMATION_MS, confirmer_dialogue_impression, nullptr);
  }
  return FALSE;
}

// --- Start-up measurement --------------------------------------------------------------------

void premier_rendu_mesure(GObject* objet, GAsyncResult* resultat, gpointer donnees) {
  GError* erreur = nullptr;
  const ObjetG<JSCValue> valeur(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(objet), resultat, &erreur));
  if (erreur != nullptr) g_error_free(erreur);
  std::cout << LIGNE_PREMIER_RENDU << std::endl;
  gtk_widget_destroy(GTK_WIDGET(donnees));
}

void chargement_change(WebKitWebView* vue, WebKitLoadEvent evenement, gpointer donnees) {
  const auto* application = static_cast<const Application*>(donnees);
  if (evenement != WEBKIT_LOAD_FINISHED || !application->mesure_demarrage) return;
  // Waits for the application to render into #root (or for the awaited mark), then for two
  // frames, so the content has been painted at least once.
  const auto attente = script_attente_rendu(*application->mesure_demarrage);
  webkit_web_view_call_async_javascript_function(vue, attente.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                 premier_rendu_mesure, gtk_widget_get_toplevel(GTK_WIDGET(vue)));
}

// --- Automation ------------------------------------------------------------------------------

WebKitWebView* vue_pour_automation(WebKitAutomationSession*, gpointer donnees) {
  return static_cast<Application*>(donnees)->schema.vue;
}

void automation_demarree(WebKitWebContext*, WebKitAutomationSession* session, gpointer donnees) {
  const auto* application = static_cast<const Application*>(donnees);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, application->configuration.titre_fenetre.c_str());
  webkit_application_info_set_version(info, VERSION_MAJEURE, VERSION_MINEURE, VERSION_CORRECTIVE);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(vue_pour_automation), donnees);
}

// --- Window ----------------------------------------------------------------------------------

void poser_icone(GtkWindow* fenetre, const actifs::MagasinActifs& magasin) {
  const auto icone = magasin.resoudre("/icon-256.png");
  if (!icone) return;
  const ObjetG<GdkPixbufLoader> chargeur(gdk_pixbuf_loader_new());
  const auto* octets = reinterpret_cast<const guchar*>(icone->octets.data());
  if (gdk_pixbuf_loader_write(chargeur.get(), octets, icone->octets.size(), nullptr) &&
      gdk_pixbuf_loader_close(chargeur.get(), nullptr)) {
    gtk_window_set_icon(fenetre, gdk_pixbuf_loader_get_pixbuf(chargeur.get()));
  }
}

/** The per-user profile: the web view's database and local storage, kept across restarts. */
std::filesystem::path dossier_profil(const ConfigurationApplication& configuration) {
  return dossier_xdg("XDG_DATA_HOME", ".local/share") / "korvel" / configuration.identifiant;
}

/** True when the profile sits in the user's usual data folder (no XDG_DATA_HOME of its own). */
bool profil_par_defaut() {
  const char* valeur = std::getenv("XDG_DATA_HOME");
  return valeur == nullptr || valeur[0] != '/';
}

ObjetG<WebKitWebContext> creer_contexte(Application& application) {
  const auto donnees = dossier_profil(application.configuration);
  const auto cache = dossier_xdg("XDG_CACHE_HOME", ".cache") / "korvel" / application.configuration.identifiant;
  const ObjetG<WebKitWebsiteDataManager> gestionnaire(
      WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", donnees.c_str(),
                                               "base-cache-directory", cache.c_str(), nullptr)));
  ObjetG<WebKitWebContext> contexte(webkit_web_context_new_with_website_data_manager(gestionnaire.get()));

  servir_schema_application(contexte.get(), application.schema);

  if (application.configuration.automation) {
    webkit_web_context_set_automation_allowed(contexte.get(), TRUE);
    g_signal_connect(contexte.get(), "automation-started", G_CALLBACK(automation_demarree), &application);
  }
  return contexte;
}

ObjetG<WebKitUserContentManager> creer_contenu_utilisateur(Application& application) {
  ObjetG<WebKitUserContentManager> contenu(webkit_user_content_manager_new());
  const std::string gestionnaire(GESTIONNAIRE_PONT);
  webkit_user_content_manager_register_script_message_handler_with_reply(contenu.get(), gestionnaire.c_str(), nullptr);
  const std::string signal = "script-message-with-reply-received::" + gestionnaire;
  g_signal_connect(contenu.get(), signal.c_str(), G_CALLBACK(recevoir_message), &application);

  const std::string origine = std::string(ORIGINE_APPLICATION) + "/*";
  const char* autorises[] = {origine.c_str(), nullptr};
  const std::string source = script_pont_natif(application.cle_pont);
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, autorises, nullptr);
  webkit_user_content_manager_add_script(contenu.get(), script);
  webkit_user_script_unref(script);
  return contenu;
}

}  // namespace

bool affichage_disponible() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

struct Instance::Etat {
  ObjetG<GApplication> application;
  std::optional<posix::VerrouExclusif> verrou;
};

Instance::Instance(std::unique_ptr<Etat> etat, IssueInstance issue) : etat_(std::move(etat)), issue_(issue) {}
Instance::~Instance() = default;

Resultat<std::unique_ptr<Instance>> prendre_instance(const ConfigurationApplication& configuration) {
  g_set_prgname(configuration.identifiant.c_str());
  g_set_application_name(configuration.titre_fenetre.c_str());

  // On the session bus, a second start hands over to the first one, which comes to the front,
  // before this one opens anything on the display. A window started by WebKitWebDriver belongs to
  // its driver and is never handed over; the profile lock below still keeps it off a profile that
  // is in use.
  const auto profil = dossier_profil(configuration);
  const auto drapeaux = configuration.automation ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
  auto etat = std::make_unique<Instance::Etat>();
  etat->application.reset(g_application_new(
      identifiant_instance(configuration.identifiant, profil.string(), profil_par_defaut()).c_str(), drapeaux));
  GError* erreur_bus = nullptr;
  if (!g_application_register(etat->application.get(), nullptr, &erreur_bus)) {
    const std::string message = erreur_bus != nullptr ? erreur_bus->message : "enregistrement refusé";
    g_clear_error(&erreur_bus);
    return Erreur{"session de bureau : " + message};
  }
  if (g_application_get_is_remote(etat->application.get())) {
    // Sends the activation to the first copy and returns at once.
    g_application_run(etat->application.get(), 0, nullptr);
    return std::make_unique<Instance>(std::move(etat), IssueInstance::deja_ouverte_au_premier_plan);
  }
  // Without a session bus there is no one to hand over to: the lock tells. A window that was just
  // closed may still be ending, hence the short wait (longer under a driver, which restarts its
  // window on the same profile at once).
  const auto attente = configuration.automation ? std::chrono::milliseconds(10'000) : std::chrono::milliseconds(5'000);
  auto verrou = posix::prendre_verrou(profil / "instance.verrou", attente);
  if (!verrou) return Erreur{verrou.erreur()};
  if (!verrou.valeur()) return std::make_unique<Instance>(std::move(etat), IssueInstance::deja_ouverte);
  etat->verrou = std::move(verrou.valeur());
  return std::make_unique<Instance>(std::move(etat), IssueInstance::seule);
}

Resultat<Rien> executer_application(Instance& instance, const ConfigurationApplication& configuration,
                                    const TableCommandes& commandes, const actifs::MagasinActifs& magasin,
                                    ReglagesImpression& impression, const std::shared_ptr<lan::RuntimeLan>& lan,
                                    fichiers::Lanceur lanceur) {
  if (!gtk_init_check(nullptr, nullptr)) return Erreur{"impossible d'ouvrir l'affichage graphique"};
  GApplication* application_g = instance.etat().application.get();

  // The bridge's commands that would wait for the LAN server are answered from the dispatcher's
  // thread; it ends (and its queue is dropped) before the window's objects are released.
  const auto cle_pont = nouvelle_cle_pont();
  RepartiteurPont pont(commandes, lan, cle_pont, vers_fil_principal);
  auto envois = std::make_shared<fichiers::EnregistrementsEnCours>(std::move(lanceur));
  Application application{configuration, commandes, impression, pont, cle_pont, {magasin, std::move(envois)}};
  // "1" measures the first frame with content; any other value names the performance mark to wait for.
  if (const char* mesure = std::getenv(VARIABLE_MESURE_DEMARRAGE); mesure != nullptr) {
    application.mesure_demarrage = std::string_view(mesure) == "1" ? "" : mesure;
  }

  const auto contexte = creer_contexte(application);
  const auto contenu = creer_contenu_utilisateur(application);

  GtkWidget* fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(fenetre, configuration.libelle_fenetre.c_str());
  gtk_window_set_title(GTK_WINDOW(fenetre), configuration.titre_fenetre.c_str());
  gtk_window_set_default_size(GTK_WINDOW(fenetre), configuration.largeur, configuration.hauteur);
  gtk_window_set_resizable(GTK_WINDOW(fenetre), configuration.redimensionnable);
  GdkGeometry geometrie{};
  geometrie.min_width = configuration.largeur_min;
  geometrie.min_height = configuration.hauteur_min;
  gtk_window_set_geometry_hints(GTK_WINDOW(fenetre), nullptr, &geometrie, GDK_HINT_MIN_SIZE);
  poser_icone(GTK_WINDOW(fenetre), magasin);
  // The application lives as long as its window; a later start on the same profile asks this one
  // to come to the front.
  g_application_hold(application_g);
  g_signal_connect_swapped(fenetre, "destroy", G_CALLBACK(g_application_release), application_g);
  g_signal_connect_swapped(application_g, "activate", G_CALLBACK(gtk_window_present), fenetre);

  auto* vue = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexte.get(), "user-content-manager",
                                           contenu.get(), "is-controlled-by-automation",
                                           configuration.automation ? TRUE : FALSE, nullptr));
  application.schema.vue = vue;
  gtk_widget_set_size_request(GTK_WIDGET(vue), configuration.largeur_min, configuration.hauteur_min);
  WebKitSettings* reglages = webkit_web_view_get_settings(vue);
  webkit_settings_set_enable_developer_extras(reglages, std::getenv("KORVEL_OUTILS_DEVELOPPEUR") != nullptr);
  webkit_settings_set_javascript_can_open_windows_automatically(reglages, FALSE);
  g_signal_connect(vue, "decide-policy", G_CALLBACK(decider_navigation), nullptr);
  g_signal_connect(vue, "load-changed", G_CALLBACK(chargement_change), &application);
  g_signal_connect(vue, "close", G_CALLBACK(fermeture_demandee), nullptr);
  g_signal_connect(vue, "print", G_CALLBACK(impression_demandee), &application);

  // Loading starts before the window is mapped, so the web process starts while GTK draws.
  const std::string adresse = std::string(ORIGINE_APPLICATION) + "/" + configuration.page;
  webkit_web_view_load_uri(vue, adresse.c_str());
  gtk_container_add(GTK_CONTAINER(fenetre), GTK_WIDGET(vue));
  gtk_widget_show_all(fenetre);
  gtk_widget_grab_focus(GTK_WIDGET(vue));

  // The application's loop also runs the window's events, until the window is closed.
  g_application_run(application_g, 0, nullptr);
  // Saves the page never finished leave no temporary behind.
  application.schema.envois->abandonner_tout();
  return Rien{};
}

}  // namespace korvel::plateforme
