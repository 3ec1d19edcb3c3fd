/*
 * Binds the page's URI scheme to ServeurRessources. enregistrerSchemaPage registers repondre as
 * the scheme handler, with the server as its data, and marks the scheme secure and CORS-enabled.
 * repondre turns each request path into a 200 response whose body, content type and headers come
 * from servir. An exception from servir finishes the request with a GIO error carrying its message
 * instead.
 */
#include "linux/schema_page.hpp"

#include <string>

#include "identite.hpp"

namespace ovrelia::bureau {

namespace {

void repondre(WebKitURISchemeRequest* requete, gpointer donnees) {
  const auto* serveur = static_cast<const ServeurRessources*>(donnees);
  try {
    ReponseRessource reponse = serveur->servir(webkit_uri_scheme_request_get_path(requete));

    // The bytes move to the heap so GBytes can use them without copying. The free function deletes
    // the string once the stream and the response drop their last reference.
    auto* octets = new std::string(std::move(reponse.octets));
    GBytes* bloc = g_bytes_new_with_free_func(
        octets->data(), octets->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, octets);
    GInputStream* flux = g_memory_input_stream_new_from_bytes(bloc);
    WebKitURISchemeResponse* sortie = webkit_uri_scheme_response_new(flux, static_cast<gint64>(g_bytes_get_size(bloc)));

    // WebKit wants the bare media type; the full header keeps the charset.
    const std::string typeSeul = reponse.typeContenu.substr(0, reponse.typeContenu.find(';'));
    webkit_uri_scheme_response_set_content_type(sortie, typeSeul.c_str());
    SoupMessageHeaders* entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(entetes, "Content-Type", reponse.typeContenu.c_str());
    if (reponse.politique) soup_message_headers_replace(entetes, "Content-Security-Policy", reponse.politique->c_str());
    webkit_uri_scheme_response_set_http_headers(sortie, entetes);  // takes the headers
    webkit_uri_scheme_response_set_status(sortie, 200, nullptr);

    webkit_uri_scheme_request_finish_with_response(requete, sortie);
    // The request and the response now hold what they need, so the local references are released.
    g_object_unref(sortie);
    g_object_unref(flux);
    g_bytes_unref(bloc);
  } catch (const std::exception& e) {
    GError* erreur = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, e.what());
    webkit_uri_scheme_request_finish_error(requete, erreur);
    g_error_free(erreur);
  }
}

}  // namespace

void enregistrerSchemaPage(WebKitWebContext* contexte, const ServeurRessources& serveur) {
  const std::string schema(schemaPage);
  // The const_cast only fits the gpointer parameter, and repondre reads the server through a const
  // pointer. The null destroy function leaves the server owned by the caller.
  webkit_web_context_register_uri_scheme(contexte, schema.c_str(), repondre, const_cast<ServeurRessources*>(&serveur),
                                         nullptr);
  // A secure origin gives the page what https would (crypto.randomUUID,
  // clipboard); CORS support lets it load module scripts and fetch its files.
  WebKitSecurityManager* securite = webkit_web_context_get_security_manager(contexte);
  webkit_security_manager_register_uri_scheme_as_secure(securite, schema.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, schema.c_str());
}

}  // namespace ovrelia::bureau
