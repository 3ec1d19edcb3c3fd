// Workspace operations of the bid documents: the client's DQE workbook.
#include "api/arguments.hpp"
#include "api/registre_operations.hpp"
#include "api/reponse.hpp"
#include "core/calc_error.hpp"
#include "documents/classeur_dqe.hpp"
#include "documents/ecriture_xlsx.hpp"
#include "pricing/chiffrage.hpp"

#include <stdexcept>

namespace ovrelia {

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
