// The host on Linux: a GTK window holding a WebKitGTK web view.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "identite.hpp"
#include "linux/essai.hpp"
#include "linux/magasin_libsecret.hpp"
#include "linux/pont_webkit.hpp"
#include "linux/schema_page.hpp"
#include "plateforme.hpp"
#include "pont/pont.hpp"
#include "ressources/serveur.hpp"

namespace ovrelia::bureau {

namespace {

constexpr int largeurInitiale = 1440;
constexpr int hauteurInitiale = 900;
constexpr int largeurMinimale = 1100;
constexpr int hauteurMinimale = 700;

struct Bureau {
  explicit Bureau(const ConfigurationBureau& configuration) : serveur(configuration.page, configuration.politique) {}

  ServeurRessources serveur;
  MagasinLibsecret magasin;
  Pont pont{magasin};
  std::unique_ptr<PontWebKit> pontWebKit;
  GtkApplication* application = nullptr;
  int statut = 0;
};

std::string dossierApplication(const gchar* base) {
  gchar* chemin = g_build_filename(base, std::string(identifiantApplication).c_str(), nullptr);
  std::string resultat(chemin);
  g_free(chemin);
  return resultat;
}

// The page navigates only within itself; blob: and data: stay allowed for
// the files it hands to the user. Nothing opens a second window.
gboolean deciderNavigation(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string adresse = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool permise = adresse.starts_with(std::string(schemaPage) + ":") || adresse.starts_with("blob:") ||
                       adresse.starts_with("data:") || adresse == "about:blank";
  if (permise) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void processusWebTermine(WebKitWebView*, WebKitWebProcessTerminationReason raison, gpointer donnees) {
  auto* bureau = static_cast<Bureau*>(donnees);
  std::fprintf(stderr, "ovrelia-bureau : le processus de la vue web s'est arrêté (%d)\n", static_cast<int>(raison));
  bureau->statut = 1;
  g_application_quit(G_APPLICATION(bureau->application));
}

// window.print() from the page: the system print dialog, preset to the A4
// portrait sheet the printed documents are laid out for (the page's @page
// rule sets the margins); the user may still choose another printer or PDF.
gboolean imprimer(WebKitWebView*, WebKitPrintOperation* operation, gpointer) {
  GtkPageSetup* mise = gtk_page_setup_new();
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size(mise, a4);
  gtk_page_setup_set_orientation(mise, GTK_PAGE_ORIENTATION_PORTRAIT);
  webkit_print_operation_set_page_setup(operation, mise);
  gtk_paper_size_free(a4);
  g_object_unref(mise);
  return FALSE;  // the default handler shows the dialog
}

gboolean chargementEchoue(WebKitWebView*, WebKitLoadEvent, gchar* adresse, GError* erreur, gpointer) {
  std::fprintf(stderr, "ovrelia-bureau : chargement impossible de %s : %s\n", adresse, erreur->message);
  return FALSE;
}

// Speculative connections (DNS prefetch, preconnect hints, the preconnect
// made when a link is clicked, before the navigation is decided) reach hosts
// outside the content-security policy: the page gets none of them.
void couperConnexionsAnticipees(WebKitSettings* reglages) {
  WebKitFeatureList* fonctions = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(fonctions); ++i) {
    WebKitFeature* fonction = webkit_feature_list_get(fonctions, i);
    const std::string_view nom = webkit_feature_get_identifier(fonction);
    if (nom == "LinkPreconnect" || nom == "LinkPreconnectEarlyHints" || nom == "LinkDNSPrefetch") {
      webkit_settings_set_feature_enabled(reglages, fonction, FALSE);
    }
  }
  webkit_feature_list_unref(fonctions);
}

WebKitWebView* creerVue(Bureau& bureau) {
  const std::string donnees = dossierApplication(g_get_user_data_dir());
  const std::string cache = dossierApplication(g_get_user_cache_dir());
  WebKitWebsiteDataManager* gestionnaire = webkit_website_data_manager_new(
      "base-data-directory", donnees.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  // Cookies stay in memory (WebKit's default without persistent storage):
  // the service's session cookie holds the session token itself, which
  // between runs lives in the keyring only. On disk it would be a clear copy
  // of that secret, and a sign-out made while the service is unreachable
  // would leave the next start signed in through it.
  WebKitWebContext* contexte = webkit_web_context_new_with_website_data_manager(gestionnaire);
  g_object_unref(gestionnaire);
  enregistrerSchemaPage(contexte, bureau.serveur);

  WebKitUserContentManager* contenu = webkit_user_content_manager_new();
  auto* vue = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexte, "user-content-manager", contenu, nullptr));
  g_object_unref(contenu);
  g_object_unref(contexte);

  WebKitSettings* reglages = webkit_web_view_get_settings(vue);
  webkit_settings_set_javascript_can_open_windows_automatically(reglages, FALSE);
  couperConnexionsAnticipees(reglages);
  webkit_settings_set_enable_developer_extras(reglages, g_getenv("OVRELIA_BUREAU_DEVELOPPEMENT") != nullptr);

  g_signal_connect(vue, "decide-policy", G_CALLBACK(deciderNavigation), nullptr);
  g_signal_connect(vue, "web-process-terminated", G_CALLBACK(processusWebTermine), &bureau);
  g_signal_connect(vue, "load-failed", G_CALLBACK(chargementEchoue), nullptr);
  g_signal_connect(vue, "print", G_CALLBACK(imprimer), nullptr);

  bureau.pontWebKit = std::make_unique<PontWebKit>(vue, bureau.pont);
  preparerEssai(vue);
  return vue;
}

void activer(GtkApplication* application, gpointer donnees) {
  auto* bureau = static_cast<Bureau*>(donnees);
  if (bureau->pontWebKit) {
    // A second activation only brings the window forward.
    if (GtkWindow* fenetre = gtk_application_get_active_window(application)) gtk_window_present(fenetre);
    return;
  }
  GtkWidget* fenetre = gtk_application_window_new(application);
  gtk_widget_set_name(fenetre, "main");
  gtk_window_set_role(GTK_WINDOW(fenetre), "main");
  gtk_window_set_title(GTK_WINDOW(fenetre), std::string(nomProduit).c_str());
  gtk_window_set_default_size(GTK_WINDOW(fenetre), largeurInitiale, hauteurInitiale);
  GdkGeometry limites{};
  limites.min_width = largeurMinimale;
  limites.min_height = hauteurMinimale;
  gtk_window_set_geometry_hints(GTK_WINDOW(fenetre), nullptr, &limites, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(fenetre), GTK_WIN_POS_CENTER);

  WebKitWebView* vue = creerVue(*bureau);
  gtk_container_add(GTK_CONTAINER(fenetre), GTK_WIDGET(vue));
  const std::string accueil = std::string(originePage) + "/index.html";
  webkit_web_view_load_uri(vue, accueil.c_str());
  gtk_widget_show_all(fenetre);
  gtk_widget_grab_focus(GTK_WIDGET(vue));
}

gboolean arreter(gpointer application) {
  g_application_quit(G_APPLICATION(application));
  return G_SOURCE_CONTINUE;
}

}  // namespace

int executerBureau(int argc, char** argv, const ConfigurationBureau& configuration) {
  (void)argc;
  g_set_prgname(std::string(identifiantApplication).c_str());
  g_set_application_name(std::string(nomProduit).c_str());

  Bureau bureau(configuration);
  // Several windows may be open at once, as with any document program.
  bureau.application = gtk_application_new(std::string(identifiantApplication).c_str(), G_APPLICATION_NON_UNIQUE);
  g_signal_connect(bureau.application, "activate", G_CALLBACK(activer), &bureau);
  g_unix_signal_add(SIGTERM, arreter, bureau.application);
  g_unix_signal_add(SIGINT, arreter, bureau.application);

  // Our own options are read before; GTK sees only the program name.
  char* arguments[] = {argv[0], nullptr};
  const int statut = g_application_run(G_APPLICATION(bureau.application), 1, arguments);
  // The bridge stops its worker before the store goes away.
  bureau.pontWebKit.reset();
  g_object_unref(bureau.application);
  return statut != 0 ? statut : bureau.statut;
}

}  // namespace ovrelia::bureau
