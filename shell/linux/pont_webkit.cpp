/*
 * Connects the page's message handler named ovrelia to Pont through one worker thread. The
 * constructor registers the handler, injects scriptPont at document start and starts travailler.
 * recevoir runs on the GTK main thread: it refuses senders outside the page origin, then queues
 * the message text with its own references to the reply and the JS context. travailler takes one
 * job at a time under verrou_ and calls Pont::traiter outside the lock. It then schedules rendre
 * with g_idle_add, so the reply is returned on the main thread, which also releases those
 * references.
 */
#include "linux/pont_webkit.hpp"

#include "identite.hpp"

namespace ovrelia::bureau {

namespace {

constexpr const char* nomCanal = "ovrelia";

// Runs at document start in the top frame of our own page only. The object is
// frozen so that page code cannot swap the channel under another caller.
constexpr const char* scriptPont = R"js((() => {
  if (location.protocol !== 'ovrelia:') return;
  const canal = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ovrelia;
  if (!canal) return;
  const invoke = (commande, args) =>
    canal.postMessage(JSON.stringify({ commande, arguments: args === undefined ? {} : args })).then((texte) => {
      const reponse = JSON.parse(texte);
      if (reponse.ok) return reponse.valeur;
      throw reponse.erreur;
    });
  Object.defineProperty(window, 'ovreliaBureau', {
    value: Object.freeze({ invoke }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();)js";

struct Resultat {
  std::string texte;
  WebKitScriptMessageReply* reponse;
  JSCContext* contexte;
};

// On the main thread: hands the answer back to the page.
gboolean rendre(gpointer donnees) {
  auto* resultat = static_cast<Resultat*>(donnees);
  // The reply is a JS string holding Pont's JSON text, which scriptPont parses.
  JSCValue* valeur = jsc_value_new_string(resultat->contexte, resultat->texte.c_str());
  webkit_script_message_reply_return_value(resultat->reponse, valeur);
  g_object_unref(valeur);
  webkit_script_message_reply_unref(resultat->reponse);
  g_object_unref(resultat->contexte);
  delete resultat;
  return G_SOURCE_REMOVE;
}

bool depuisNotrePage(WebKitWebView* vue) {
  const gchar* adresse = webkit_web_view_get_uri(vue);
  // The trailing slash stops an address that merely begins with the origin text, such as one with
  // a longer host, from passing.
  return adresse != nullptr && std::string_view(adresse).starts_with(std::string(originePage) + "/");
}

}  // namespace

PontWebKit::PontWebKit(WebKitWebView* vue, const Pont& pont)
    : vue_(static_cast<WebKitWebView*>(g_object_ref(vue))),
      contenu_(static_cast<WebKitUserContentManager*>(g_object_ref(webkit_web_view_get_user_content_manager(vue)))),
      pont_(pont) {
  WebKitUserContentManager* contenu = contenu_;
  // A null world name puts the handler in the default world, where scriptPont finds it as
  // window.webkit.messageHandlers.ovrelia.
  webkit_user_content_manager_register_script_message_handler_with_reply(contenu, nomCanal, nullptr);
  // The detail "::ovrelia" limits the connection to messages for this one handler.
  g_signal_connect(contenu, "script-message-with-reply-received::ovrelia", G_CALLBACK(recevoir), this);
  WebKitUserScript* script = webkit_user_script_new(scriptPont, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(contenu, script);
  webkit_user_script_unref(script);
  // The worker starts last, once every member it reads is set.
  travailleur_ = std::thread([this] { travailler(); });
}

PontWebKit::~PontWebKit() {
  // Disconnecting first means no new job can be queued while the worker is being stopped.
  g_signal_handlers_disconnect_by_data(contenu_, this);
  {
    std::lock_guard garde(verrou_);
    arret_ = true;
  }
  signal_.notify_one();
  travailleur_.join();
  // Jobs the worker never took still hold the references taken in recevoir. Those replies are
  // dropped unanswered.
  for (auto& travail : file_) {
    webkit_script_message_reply_unref(travail.reponse);
    g_object_unref(travail.contexte);
  }
  g_object_unref(contenu_);
  g_object_unref(vue_);
}

gboolean PontWebKit::recevoir(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reponse,
                              gpointer moi) {
  auto* pont = static_cast<PontWebKit*>(moi);
  JSCContext* contexte = jsc_value_get_context(message);
  // Returning TRUE tells WebKit that this handler has taken charge of the reply.
  if (!depuisNotrePage(pont->vue_)) {
    // Only the embedded page may reach the credential store.
    webkit_script_message_reply_return_error_message(reponse, "origine refusée");
    return TRUE;
  }
  std::string texte;
  // A non-string message leaves texte empty, which Pont answers as an unreadable message.
  if (jsc_value_is_string(message)) {
    gchar* brut = jsc_value_to_string(message);
    texte = brut;
    g_free(brut);
  }
  {
    std::lock_guard garde(pont->verrou_);
    pont->file_.push_back(
        {std::move(texte), webkit_script_message_reply_ref(reponse), static_cast<JSCContext*>(g_object_ref(contexte))});
  }
  pont->signal_.notify_one();
  return TRUE;
}

void PontWebKit::travailler() {
  for (;;) {
    Travail travail;
    {
      std::unique_lock garde(verrou_);
      signal_.wait(garde, [this] { return arret_ || !file_.empty(); });
      // Stopping wins over queued jobs: they stay in file_ for the destructor to release.
      if (arret_) return;
      travail = std::move(file_.front());
      file_.pop_front();
    }
    // traiter runs without the lock, so recevoir can keep queuing meanwhile. Resultat takes over
    // the job's references.
    auto* resultat = new Resultat{pont_.traiter(travail.message), travail.reponse, travail.contexte};
    g_idle_add(rendre, resultat);
  }
}

}  // namespace ovrelia::bureau
