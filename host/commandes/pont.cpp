#include "commandes/pont.hpp"

#include "commun/jeton.hpp"
#include "commun/temps.hpp"
#include "configuration.hpp"
#include "lan/limites.hpp"

namespace korvel {

namespace {

// Frozen and non-configurable so that no other script of the page can replace it; errors reach
// the page as the host's French text. The key stays inside the closure.
constexpr std::string_view SCRIPT_AVANT_CLE = R"JS((() => {
  const gestionnaire = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.korvelNatif;
  if (!gestionnaire || window.korvelNatif) return;
  const cle = ')JS";
constexpr std::string_view SCRIPT_APRES_CLE = R"JS(';
  const invoke = (commande, args) =>
    gestionnaire
      .postMessage({ commande: String(commande), arguments: args === undefined ? {} : args, cle })
      .then(
        (resultat) => (resultat === undefined ? null : resultat),
        (erreur) => Promise.reject(erreur && typeof erreur.message === 'string' ? erreur.message : String(erreur)),
      );
  Object.defineProperty(window, 'korvelNatif', {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();)JS";

const nlohmann::json& valeur(const nlohmann::json& message, const char* cle) {
  static const nlohmann::json nul;
  if (!message.is_object()) return nul;
  const auto position = message.find(cle);
  return position == message.end() ? nul : *position;
}

/** The message's command name, or the error for a malformed or foreign message. */
Resultat<std::string> verifier_message(const nlohmann::json& message, std::string_view cle) {
  if (message.is_discarded() || !message.is_object() || !valeur(message, "commande").is_string()) {
    return Erreur{"Message invalide pour le pont natif : le nom de la commande manque."};
  }
  const auto& recue = valeur(message, "cle");
  if (cle.empty() || !recue.is_string() || !commun::egal_temps_constant(recue.get<std::string>(), cle)) {
    return Erreur{std::string(REFUS_HORS_APPLICATION)};
  }
  return valeur(message, "commande").get<std::string>();
}

}  // namespace

bool adresse_application(std::string_view uri) {
  return uri == ORIGINE_APPLICATION ||
         (uri.starts_with(ORIGINE_APPLICATION) && uri.substr(ORIGINE_APPLICATION.size()).starts_with('/'));
}

bool navigation_permise(std::string_view uri) { return adresse_application(uri) || uri == "about:blank"; }

std::string script_pont_natif(std::string_view cle) {
  return std::string(SCRIPT_AVANT_CLE) + std::string(cle) + std::string(SCRIPT_APRES_CLE);
}

std::string nouvelle_cle_pont() { return commun::nouveau_jeton(commun::maintenant_ms()); }

ResultatCommande traiter_message_pont(const TableCommandes& table, std::string_view message_json,
                                      std::string_view cle) {
  const auto message = nlohmann::json::parse(message_json, nullptr, false);
  const auto nom = verifier_message(message, cle);
  if (!nom) return Erreur{nom.erreur()};
  return table.executer(nom.valeur(), valeur(message, "arguments"));
}

RepartiteurPont::RepartiteurPont(const TableCommandes& table, std::shared_ptr<lan::RuntimeLan> lan, std::string cle,
                                 VersFilPrincipal vers_fil_principal)
    : table_(table), lan_(std::move(lan)), cle_(std::move(cle)), vers_fil_principal_(std::move(vers_fil_principal)) {
  fil_ = std::thread([this] { boucle(); });
}

RepartiteurPont::~RepartiteurPont() {
  {
    const std::lock_guard verrou(mutex_);
    arret_ = true;
    travaux_.clear();
  }
  condition_.notify_all();
  fil_.join();
}

ResultatCommande RepartiteurPont::executer(const nlohmann::json& message) const {
  const auto nom = verifier_message(message, cle_);
  if (!nom) return Erreur{nom.erreur()};
  return table_.executer(nom.valeur(), valeur(message, "arguments"));
}

namespace {

// Above this size a message of the LAN share (a snapshot of tens of thousands of records) is not
// even parsed on the window's main thread.
constexpr std::size_t MESSAGE_GROS = std::size_t{64} * 1024;

/**
 * The command a message names, read without parsing it: the page writes the command name first
 * (`{"commande":"…",…}`). Empty when the message does not start that way; it is then parsed as any
 * other, and the name read here is never trusted beyond choosing the thread.
 */
std::string_view commande_annoncee(std::string_view message_json) {
  constexpr std::string_view debut = R"({"commande":")";
  if (!message_json.starts_with(debut)) return {};
  const auto reste = message_json.substr(debut.size());
  const auto fin = reste.find('"');
  // No closing quote (npos) is also longer than any command name.
  return fin > 64 ? std::string_view() : reste.substr(0, fin);
}

}  // namespace

void RepartiteurPont::traiter(std::string_view message_json, Repondre repondre) {
  if (message_json.size() > MESSAGE_GROS && lan_) {
    const auto nom = commande_annoncee(message_json);
    if (!nom.empty() && table_.utilise_etat_partage(nom)) {
      {
        const std::lock_guard verrou(mutex_);
        travaux_.push_back({nlohmann::json(), std::string(message_json), std::move(repondre)});
      }
      condition_.notify_all();
      return;
    }
  }
  auto message = nlohmann::json::parse(message_json, nullptr, false);
  const auto nom = verifier_message(message, cle_);
  if (!nom) {
    repondre(Erreur{nom.erreur()});
    return;
  }
  if (!table_.utilise_etat_partage(nom.valeur()) || !lan_) {
    repondre(executer(message));
    return;
  }
  bool file_vide = false;
  {
    const std::lock_guard verrou(mutex_);
    file_vide = travaux_.empty() && !occupe_;
  }
  if (file_vide && !table_.toujours_differee(nom.valeur())) {
    // Only this thread adds work, so the queue stays empty while the command runs here.
    const auto reservation = lan_->reserver(lan::ATTENTE_PONT_MAX);
    if (reservation.owns_lock()) {
      repondre(executer(message));
      return;
    }
  }
  {
    const std::lock_guard verrou(mutex_);
    travaux_.push_back({std::move(message), std::string(), std::move(repondre)});
  }
  condition_.notify_all();
}

void RepartiteurPont::boucle() {
  std::unique_lock verrou(mutex_);
  for (;;) {
    condition_.wait(verrou, [this] { return arret_ || !travaux_.empty(); });
    if (arret_) return;
    auto travail = std::move(travaux_.front());
    travaux_.pop_front();
    occupe_ = true;
    verrou.unlock();
    if (!travail.texte.empty()) {
      travail.message = nlohmann::json::parse(travail.texte, nullptr, false);
      std::string().swap(travail.texte);
    }
    auto resultat = executer(travail.message);
    // The answer goes back to the main thread, where the page's reply must be given.
    vers_fil_principal_([repondre = std::move(travail.repondre), resultat = std::move(resultat)]() mutable {
      repondre(std::move(resultat));
    });
    verrou.lock();
    occupe_ = false;
  }
}

}  // namespace korvel
