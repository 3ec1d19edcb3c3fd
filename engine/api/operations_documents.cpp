// Workspace operations of the bid documents: the client's DQE workbook.
#include "api/arguments.hpp"
#include "api/registre_operations.hpp"
#include "core/calc_error.hpp"
#include "documents/classeur_dqe.hpp"
#include "documents/ecriture_xlsx.hpp"
#include "pricing/chiffrage.hpp"

#include <stdexcept>

namespace ovrelia {
namespace {

std::string base64(const std::string& octets) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string r;
  r.reserve((octets.size() + 2) / 3 * 4);
  std::size_t i = 0;
  auto o = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(octets[k])); };
  for (; i + 2 < octets.size(); i += 3) {
    unsigned n = o(i) << 16 | o(i + 1) << 8 | o(i + 2);
    r += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], kAlphabet[n & 63]};
  }
  if (i + 1 == octets.size()) {
    unsigned n = o(i) << 16;
    r += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], '=', '='};
  } else if (i + 2 == octets.size()) {
    unsigned n = o(i) << 16 | o(i + 1) << 8;
    r += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], '='};
  }
  return r;
}

}  // namespace

void enregistrerDocuments(RegistreOperations& registre) {
  // The workbook the page downloads: its file name and its bytes in base64.
  registre.ajouter("documents.classeur", [](ContexteEspace& x, const Valeur& a, const CorpsJoint&) -> Valeur {
    Espace& e = x.espace;
    CachePrix::Entree& c = x.prix.chiffrage(e, texte(a, "affaire"));
    OptionsClasseur o;
    o.langue = texteOuRien(a, "langue").value_or("fr");
    o.date = texteOuRien(a, "date").value_or("");
    o.aujourdhui = e.ports().maintenant();
    ModeleClasseur m = classeurDqe(c.chiffrage, o);
    std::string octets;
    try {
      octets = octetsXlsx(m);
    } catch (const std::runtime_error& err) {
      throw CalcError("classeur.ecriture", {{"detail", std::string(err.what())}});
    }
    return Valeur::objet({{"nom", Valeur(m.nomFichier)},
                          {"type", Valeur("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
                          {"octets", Valeur(base64(octets))}});
  });
}

}  // namespace ovrelia
