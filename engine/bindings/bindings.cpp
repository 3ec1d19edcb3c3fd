// The WebAssembly face of the engine: it translates, it decides nothing.
// Stateless operations go through api/appel.hpp; the workspace through
// api/espace_api.hpp, with its ports (storage, clock, ids, log) given by the
// page as JavaScript functions.
#include "api/appel.hpp"
#include "api/espace_api.hpp"
#include "api/plan_ouvert.hpp"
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

// A DXF plan read in the page's worker and kept there: its summary and totals
// as JSON answers, its display geometry as typed arrays copied out in one block each.
class PlanDxfMoteur {
 public:
  std::string ouvrir(val octets) {
    std::string o(octets["length"].as<std::size_t>(), '\0');
    StockageJs::vueSur(o).call<void>("set", octets);
    return plan_.ouvrir(std::move(o));
  }
  std::string mesurer(const std::string& argumentsJson) const { return plan_.mesurer(argumentsJson); }
  // x, y of every display point, relative to the summary's origine.
  val points() const {
    const auto* p = plan_.plan();
    if (!p) return val::null();
    return val(emscripten::typed_memory_view(p->points.size(), p->points.data())).call<val>("slice");
  }
  // Per display polyline: first point, number of points.
  val traces() const {
    const auto* p = plan_.plan();
    if (!p) return val::null();
    return val(emscripten::typed_memory_view(p->traces.size() * 2,
                                             reinterpret_cast<const std::uint32_t*>(p->traces.data())))
        .call<val>("slice");
  }
  // Per object, 8 numbers: layer, nature (0 trace, 1 contour, 2 hachure, 3 bloc, 4 texte), box
  // (x0, y0, x1, y1, relative to the origine), first polyline, number of polylines.
  val objets() const {
    const auto* p = plan_.plan();
    if (!p) return val::null();
    std::vector<double> v;
    v.reserve(p->objets.size() * 8);
    for (const auto& o : p->objets)
      v.insert(v.end(),
               {static_cast<double>(o.calque), static_cast<double>(static_cast<int>(o.nature)),
                o.boite[0] - p->origine[0], o.boite[1] - p->origine[1], o.boite[2] - p->origine[0],
                o.boite[3] - p->origine[1], static_cast<double>(o.debutTraces), static_cast<double>(o.nbTraces)});
    return val(emscripten::typed_memory_view(v.size(), v.data())).call<val>("slice");
  }

 private:
  ovrelia::PlanOuvert plan_;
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
  emscripten::class_<PlanDxfMoteur>("PlanDxfMoteur")
      .constructor<>()
      .function("ouvrir", &PlanDxfMoteur::ouvrir)
      .function("mesurer", &PlanDxfMoteur::mesurer)
      .function("points", &PlanDxfMoteur::points)
      .function("traces", &PlanDxfMoteur::traces)
      .function("objets", &PlanDxfMoteur::objets);
}
