/*
 * When the environment variable OVRELIA_BUREAU_ESSAI names a readable file, preparerEssai reads
 * its text and hangs an Essai holding it on the view's load-changed signal. chargement runs that
 * text once, as the body of an async JavaScript function, when the first load finishes. termine
 * then prints either the JSON of the result or the error on standard output.
 */
#include "linux/essai.hpp"

#include <cstdio>
#include <cstdlib>

namespace ovrelia::bureau {

namespace {

void termine(GObject* source, GAsyncResult* resultat, gpointer) {
  GError* erreur = nullptr;
  JSCValue* valeur = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), resultat, &erreur);
  if (erreur != nullptr) {
    std::printf("OVRELIA-ESSAI-ERREUR %s\n", erreur->message);
    g_error_free(erreur);
  } else {
    gchar* json = jsc_value_to_json(valeur, 0);
    std::printf("OVRELIA-ESSAI %s\n", json != nullptr ? json : "null");
    g_free(json);
    g_object_unref(valeur);
  }
  // Flushing sends each line to a reader on a pipe at once, since stdout is then block-buffered.
  std::fflush(stdout);
}

struct Essai {
  gchar* script;
  bool lance = false;
};

void chargement(WebKitWebView* vue, WebKitLoadEvent evenement, gpointer donnees) {
  auto* essai = static_cast<Essai*>(donnees);
  // Only the first load of the page runs the script.
  if (evenement != WEBKIT_LOAD_FINISHED || essai->lance) return;
  essai->lance = true;
  // A length of -1 means the script is NUL-terminated. No arguments, world, source URI,
  // cancellable or user data are passed, so termine works from the source view alone.
  webkit_web_view_call_async_javascript_function(vue, essai->script, -1, nullptr, nullptr, nullptr, nullptr, termine,
                                                 nullptr);
}

}  // namespace

void preparerEssai(WebKitWebView* vue) {
  const char* fichier = std::getenv("OVRELIA_BUREAU_ESSAI");
  // An unset or empty variable leaves the view untouched and enables nothing.
  if (fichier == nullptr || *fichier == '\0') return;
  gchar* script = nullptr;
  GError* erreur = nullptr;
  if (!g_file_get_contents(fichier, &script, nullptr, &erreur)) {
    std::printf("OVRELIA-ESSAI-ERREUR %s\n", erreur->message);
    std::fflush(stdout);
    g_error_free(erreur);
    return;
  }
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(vue), TRUE);
  // Lives as long as the process.
  g_signal_connect(vue, "load-changed", G_CALLBACK(chargement), new Essai{script});
}

}  // namespace ovrelia::bureau
