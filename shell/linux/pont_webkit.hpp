// Gives the page the command bridge: an injected `window.ovreliaBureau.invoke`
// that posts to a WebKit message handler. Commands run one after the other on
// a worker thread, so the page keeps running and writes stay in order.
#pragma once

#include <webkit2/webkit2.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "pont/pont.hpp"

namespace ovrelia::bureau {

class PontWebKit {
 public:
  // `pont` must outlive this object, which must outlive the web view's messages.
  PontWebKit(WebKitWebView* vue, const Pont& pont);
  ~PontWebKit();

  PontWebKit(const PontWebKit&) = delete;
  PontWebKit& operator=(const PontWebKit&) = delete;

 private:
  struct Travail {
    std::string message;
    WebKitScriptMessageReply* reponse;
    JSCContext* contexte;
  };

  static gboolean recevoir(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reponse,
                           gpointer moi);
  void travailler();

  WebKitWebView* vue_;  // held so the sender can be checked
  WebKitUserContentManager* contenu_;
  const Pont& pont_;
  std::mutex verrou_;
  std::condition_variable signal_;
  std::deque<Travail> file_;
  bool arret_ = false;
  std::thread travailleur_;
};

}  // namespace ovrelia::bureau
