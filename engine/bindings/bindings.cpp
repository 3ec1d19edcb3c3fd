// The WebAssembly face of the engine: it translates, it decides nothing.
// Stateless operations go through api/appel.hpp; the workspace through
// api/espace_api.hpp, with its ports (storage, clock, ids, log) given by the
// page as JavaScript functions.
#include "api/appel.hpp"
#include "api/espace_api.hpp"
#include "core/liberation_differee.hpp"
#include "core/valeur.hpp"

#include <emscripten/bind.h>
#include <emscripten/val.h>

namespace {

using emscripten::val;

// The page's storage medium seen through its functions. Texts cross as UTF-8
// bytes copied in one block each way: embind's std::string conversion walks
// the text one character at a time in JavaScript, which for a take-off of
// several megabytes costs more than building the text.
class StockageJs : public ovrelia::Stockage {
 public:
  explicit StockageJs(val ports) : ports_(std::move(ports)) {}
  bool disponible() const override { return ports_.call<bool>("disponible"); }
  std::optional<std::string> lire(const std::string& cle) override {
    val v = ports_.call<val>("lire", cle);
    if (v.isNull() || v.isUndefined()) return std::nullopt;
    if (v.isString()) return v.as<std::string>();
    std::string octets(v["length"].as<std::size_t>(), '\0');
    vueSur(octets).call<void>("set", v);
    return octets;
  }
  bool ecrire(const std::string& cle, const std::string& valeur) override {
    return ports_.call<bool>("ecrire", cle, vueSur(valeur).call<val>("slice"));
  }
  void effacer(const std::string& cle) override { ports_.call<void>("effacer", cle); }
  std::vector<std::string> cles() override { return emscripten::vecFromJSArray<std::string>(ports_.call<val>("cles")); }

  // A Uint8Array over the module's memory: valid only until the memory grows.
  static val vueSur(const std::string& texte) {
    return val(emscripten::typed_memory_view(texte.size(), reinterpret_cast<const unsigned char*>(texte.data())));
  }

 private:
  val ports_;
};

class EspaceMoteur {
 public:
  explicit EspaceMoteur(val ports) : stockage_(ports) {
    ovrelia::Ports p;
    p.stockage = &stockage_;
    p.maintenant = [ports] { return ports.call<std::string>("maintenant"); };
    p.nouvelId = [ports] { return ports.call<std::string>("nouvelId"); };
    p.journal = [ports](const std::string& m) { ports.call<void>("journal", m); };
    p.ecritureDifferee = ports["differer"].isTrue();
    if (ports["nomBibliotheque"].isString()) p.nomBibliothequeParDefaut = ports["nomBibliotheque"].as<std::string>();
    api_ = std::make_unique<ovrelia::EspaceApi>(
        std::move(p), [ports](const std::string& magasin) { ports.call<void>("notifier", magasin); });
  }
  std::string appeler(const std::string& operation, const std::string& argumentsJson) {
    return api_->appeler(operation, argumentsJson);
  }
  // The same with a service answer's body as UTF-8 bytes (a Uint8Array), copied in one block.
  std::string appelerAvecCorps(const std::string& operation, const std::string& argumentsJson, val octets) {
    auto corps = std::make_shared<std::string>(octets["length"].as<std::size_t>(), '\0');
    StockageJs::vueSur(*corps).call<void>("set", octets);
    return api_->appeler(operation, argumentsJson, corps);
  }
  // Writes the stores changed since the last call (deferred writes only).
  bool ecrireEnAttente() { return api_->espace().ecrireEnAttente(); }
  // Releases the documents a computation replaced (see liberation_differee.hpp); the page calls it when idle.
  bool libererAnciens() { return ovrelia::liberationDifferee().liberer(); }

 private:
  StockageJs stockage_;
  std::unique_ptr<ovrelia::EspaceApi> api_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(ovrelia) {
  emscripten::function("appeler", &ovrelia::appeler);
  emscripten::class_<EspaceMoteur>("EspaceMoteur")
      .constructor<val>()
      .function("appeler", &EspaceMoteur::appeler)
      .function("appelerAvecCorps", &EspaceMoteur::appelerAvecCorps)
      .function("ecrireEnAttente", &EspaceMoteur::ecrireEnAttente)
      .function("libererAnciens", &EspaceMoteur::libererAnciens);
}
