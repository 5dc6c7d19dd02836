#pragma once
// The bridge protocol: the page posts {"commande": text, "arguments": object, "cle": text}; the
// answer is the command's text or null, or a French error that rejects the page's promise.
// "cle" is a secret of the running process, known only to the bridge script that the window
// injects into the application's top frame: a message without it comes from a frame or a page
// that is not the application, and is refused.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "commandes/table_commandes.hpp"
#include "lan/runtime_lan.hpp"

namespace korvel {

/** The user script that defines window.korvelNatif.invoke in the application's top frame. */
[[nodiscard]] std::string script_pont_natif(std::string_view cle);

/** A new bridge secret: 64 unpredictable hexadecimal characters. */
[[nodiscard]] std::string nouvelle_cle_pont();

/** The application's own pages: korvel://app itself or a path under it. */
[[nodiscard]] bool adresse_application(std::string_view uri);

/**
 * Where the window may navigate, any frame included: the application's pages, and about:blank
 * for the frames the application writes itself (printing). No data:, blob: or outside page.
 */
[[nodiscard]] bool navigation_permise(std::string_view uri);

/** Name of the script message handler behind the bridge. */
inline constexpr std::string_view GESTIONNAIRE_PONT = "korvelNatif";

inline constexpr std::string_view REFUS_HORS_APPLICATION = "Commande native refusée hors de l'application.";

[[nodiscard]] ResultatCommande traiter_message_pont(const TableCommandes& table, std::string_view message_json,
                                                    std::string_view cle);

/**
 * Runs the bridge's messages for the window. Commands that do not touch the LAN server's shared
 * state run at once. The others run at once only when the shared state can be taken within
 * lan::ATTENTE_PONT_MAX and their answer is small (not Acces::etat_partage_differe, the pull);
 * otherwise they go to this dispatcher's own thread, which waits for the state if need be,
 * and their answer reaches the main thread later through `vers_fil_principal`. Once one command
 * waits there, the following ones queue behind it, so commands keep their order, and the main
 * thread and that thread never run commands at the same time.
 */
class RepartiteurPont {
 public:
  using Repondre = std::function<void(ResultatCommande)>;
  /** Runs a task on the window's main thread (an idle callback of its event loop). */
  using VersFilPrincipal = std::function<void(std::function<void()>)>;

  RepartiteurPont(const TableCommandes& table, std::shared_ptr<lan::RuntimeLan> lan, std::string cle,
                  VersFilPrincipal vers_fil_principal);
  RepartiteurPont(const RepartiteurPont&) = delete;
  RepartiteurPont& operator=(const RepartiteurPont&) = delete;
  /** Waits for the command being run, drops the queued ones (their answers would go nowhere). */
  ~RepartiteurPont();

  /** Called on the main thread; `repondre` is called on it too, now or later. */
  void traiter(std::string_view message_json, Repondre repondre);

 private:
  struct Travail {
    nlohmann::json message;
    /** A large message travels as its text: it is parsed on the command thread, not the main one. */
    std::string texte;
    Repondre repondre;
  };
  void boucle();
  [[nodiscard]] ResultatCommande executer(const nlohmann::json& message) const;

  const TableCommandes& table_;
  std::shared_ptr<lan::RuntimeLan> lan_;
  std::string cle_;
  VersFilPrincipal vers_fil_principal_;

  std::mutex mutex_;
  std::condition_variable condition_;
  std::deque<Travail> travaux_;
  bool occupe_ = false;  // the thread is running a command
  bool arret_ = false;
  std::thread fil_;  // last: starts once everything it uses exists
};

}  // namespace korvel
