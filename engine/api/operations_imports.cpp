// Workspace operations of the client's bill import. The file travels as the
// joint body (its bytes), never as JSON; the page keeps nothing but what
// these answers give it and sends the file again when the proposal is rebuilt.
#include "api/arguments.hpp"
#include "api/registre_operations.hpp"
#include "imports/assemblage.hpp"
#include "imports/format.hpp"
#include "imports/fusion.hpp"
#include "imports/manuel.hpp"
#include "pricing/similarite.hpp"

#include <cstdio>
#include <set>

namespace ovrelia {
namespace {

using Joint = const CorpsJoint&;

// Every operation that reads the file passes through here, so the page must send the bytes again
// with each call. The returned reference points into the joint body and is valid only while that
// body is.
const std::string& fichier(Joint joint) {
  if (!joint) throw ArgumentInvalide("argument.manquant", {{"nom", "fichier"}});
  return *joint;
}

// Only the exact texts "ajouter" and "remplacer" are accepted. Any other text raises
// import.argumentInvalide naming the mode argument; there is no default mode.
ModeImport modeDe(const Valeur& a) {
  const std::string m = texte(a, "mode");
  if (m == "ajouter") return ModeImport::Ajouter;
  if (m == "remplacer") return ModeImport::Remplacer;
  throw ArgumentInvalide("import.argumentInvalide", {{"nom", "mode"}});
}

// Each sheet is summarised by its name, hidden flag, column count and the number of rows read,
// without the rows themselves.
Valeur feuillesEnValeur(const DocumentLu& d) {
  std::vector<Valeur> f;
  for (const FeuilleLue& x : d.feuilles)
    f.push_back(Valeur::objet({{"nom", x.nom},
                               {"masquee", x.masquee},
                               {"nbColonnes", Valeur::entier(x.nbColonnes)},
                               {"nbLignes", Valeur::entier(static_cast<long long>(x.lignes.size()))}}));
  return Valeur::tableau(std::move(f));
}

// Rebuilds the analysis the page sent back, possibly edited. The rows are wrapped as {lignes: …}
// because lignesDepuisValeur reads them from that key. Each unanalysed entry is a (sheet, row)
// pair narrowed to int.
Analyse analyseDepuisValeur(const Valeur& v) {
  Analyse a;
  a.document = documentDepuisValeur(v["document"]);
  a.lignes = lignesDepuisValeur(Valeur::objet({{"lignes", v["lignes"]}}));
  for (const Valeur& n : v["nonAnalysees"].elements())
    a.nonAnalysees.emplace_back(static_cast<int>(entier(n, "feuille")), static_cast<int>(entier(n, "ligne")));
  a.modele = std::string(v["modele"].texte());
  return a;
}

// Anything that is not text, such as null, absent or a number, becomes nullopt. A quantity sent as
// the number 12 instead of the text "12" is therefore dropped.
std::optional<std::string> texteOuNull(const Valeur& v) {
  return v.estTexte() ? std::optional<std::string>(std::string(v.texte())) : std::nullopt;
}

ElementImport elementDepuisValeur(const Valeur& v) {
  ElementImport e;
  e.id = texte(v, "id");
  // Any type text other than "poste" (for example "ligne") is treated as a lot.
  e.type = texte(v, "type") == "poste" ? "poste" : "lot";
  e.parent = texteOuNull(v["parent"]);
  e.code = std::string(v["code"].texte());
  e.designation = std::string(v["designation"].texte());
  e.unite = std::string(v["unite"].texte());
  e.quantite = texteOuNull(v["quantite"]);
  e.formuleQuantite = texteOuNull(v["formuleQuantite"]);
  return e;
}

// Unlike elementDepuisValeur, the type is kept as the page gives it, so "ignore" rows reach
// fusionnerRangees as such. The alert is not read back.
RangeeAssistant rangeeDepuisValeur(const Valeur& v) {
  RangeeAssistant r;
  r.code = std::string(v["code"].texte());
  r.designation = std::string(v["designation"].texte());
  r.unite = std::string(v["unite"].texte());
  r.type = texte(v, "type");
  r.quantite = texteOuNull(v["quantite"]);
  return r;
}

// A column that is null means that role has no column. Otherwise its index is read as an integer
// through entier, which does its own checking.
Correspondance correspondanceDepuisValeur(const Valeur& v) {
  Correspondance c;
  c.ligne = static_cast<int>(entier(v, "ligne"));
  auto col = [&](const char* nom) -> std::optional<int> {
    const Valeur& x = v["colonnes"][nom];
    if (x.estNull()) return std::nullopt;
    return static_cast<int>(entier(v["colonnes"], nom));
  };
  c.code = col("code");
  c.designation = col("designation");
  c.unite = col("unite");
  c.quantite = col("quantite");
  return c;
}

// Each boolean adds 0 or 1. A row with an alert also counts under its type. For example, a lot, a
// poste with an alert and an ignored row give lots 1, postes 1, ignores 1, alertes 1. A type
// outside these three counts only toward alertes.
Valeur resumeManuel(const std::vector<RangeeAssistant>& r) {
  long long lots = 0, postes = 0, ignores = 0, alertes = 0;
  for (const RangeeAssistant& x : r) {
    lots += x.type == "lot";
    postes += x.type == "poste";
    ignores += x.type == "ignore";
    alertes += x.alerte.has_value();
  }
  return Valeur::objet({{"lots", Valeur::entier(lots)},
                        {"postes", Valeur::entier(postes)},
                        {"ignores", Valeur::entier(ignores)},
                        {"alertes", Valeur::entier(alertes)}});
}

}  // namespace

void enregistrerImports(RegistreOperations& r) {
  // The file read and analysed by rules: its sheets, the analysis and the proposal.
  r.ajouter("import.analyser", [](ContexteEspace&, const Valeur&, Joint joint) {
    const DocumentLu d = lireDocument(fichier(joint));
    // The rule-based path refuses PDF documents and throws before any analysis.
    if (d.format == FormatFichier::Pdf) throw DonneeInvalide("import.reglesSansPdf", {});
    const auto regles = analyseurRegles();
    // The proposal is assembled from the same document and analysis that are returned, so the page
    // starts from a consistent set.
    const Analyse a = analyserGrille(d, *regles);
    return Valeur::objet({{"format", std::string(nomFormat(d.format))},
                          {"feuilles", feuillesEnValeur(d)},
                          {"analyse", analyseEnValeur(a)},
                          {"proposition", propositionEnValeur(assembler(d, a))}});
  });
  // The proposal again from a changed analysis (another quantity column).
  r.ajouter("import.assembler", [](ContexteEspace&, const Valeur& a, Joint joint) {
    // The file is read again and the page's analysis replaces the rules' analysis. Nothing from
    // import.analyser is kept on this side.
    const DocumentLu d = lireDocument(fichier(joint));
    return propositionEnValeur(assembler(d, analyseDepuisValeur(champ(a, "analyse"))));
  });
  // The retained elements into the affaire's take-off, in one undo step: {applique, postes: {element: poste}}.
  r.ajouter("import.fusionner", [](ContexteEspace& c, const Valeur& a, Joint) {
    // Elements, retained ids and mode are all parsed before appliquer, so malformed input throws
    // before the take-off changes.
    std::vector<ElementImport> elements;
    for (const Valeur& e : champ(a, "elements").elements()) elements.push_back(elementDepuisValeur(e));
    const std::vector<std::string> ids = textes(champ(a, "retenus"));
    const std::set<std::string> retenus(ids.begin(), ids.end());
    const ModeImport mode = modeDe(a);
    std::vector<Membre> postes;
    // The transformation is wrapped in one appliquer call, which makes the merge a single undo
    // step.
    const bool applique = c.espace.appliquer("metre", texte(a, "affaire"), [&](const Valeur& m) {
      // Clearing at the start of each run means that, if the transformation runs more than once,
      // only the last run's element→poste pairs are reported.
      postes.clear();
      return fusionnerProposition(m, elements, retenus, mode, c.espace.ports().nouvelId,
                                  [&](const std::string& e, const std::string& p) { postes.emplace_back(e, p); });
    });
    return Valeur::objet({{"applique", applique}, {"postes", Valeur::objet(std::move(postes))}});
  });
  // The review's ouvrage for each poste of a proposal: the five closest of the
  // company's ouvrages by designation, the best pre-chosen when it scores at least 0.3.
  // {postes: [{id, designation, unite}]} → [{element, choisi, choix: [{id, designation, score}]}].
  r.ajouter("import.suggestionsOuvrages", [](ContexteEspace& c, const Valeur& a, Joint) {
    const Valeur& ressources = c.espace.magasin("ressources").etat()["etat"];
    // The candidates are prepared once from the company's resources and then reused for every
    // poste of the request.
    const CandidatsPrepares candidats(candidatsOuvrages(ressources));
    std::vector<Valeur> out;
    for (const Valeur& p : champ(a, "postes").elements()) {
      // The five best scores come from the designation and the unit; the front entry is taken as
      // the best.
      std::vector<Score> meilleurs = candidats.meilleurs(texte(p, "designation"), texteDe(p, "unite"), 5);
      std::vector<Valeur> choix;
      for (const Score& s : meilleurs) {
        char score[32];
        // Formats with %.4g into a 32-byte buffer and sends the result as number text. For
        // example, 0.123456 becomes "0.1235".
        std::snprintf(score, sizeof score, "%.4g", s.score);
        choix.push_back(Valeur::objet({{"id", Valeur(s.id)},
                                       {"designation", Valeur(texteDe(ressources["ouvrages"][s.id], "designation"))},
                                       {"score", Valeur::nombre(score)}}));
      }
      // A best score of 0.31 pre-chooses that ouvrage. At 0.29, or with no candidates, choisi is
      // null but the choices are still listed.
      const bool proche = !meilleurs.empty() && meilleurs.front().score >= 0.3;
      out.push_back(Valeur::objet({{"element", Valeur(texte(p, "id"))},
                                   {"choisi", proche ? Valeur(meilleurs.front().id) : Valeur()},
                                   {"choix", Valeur::tableau(std::move(choix))}}));
    }
    return Valeur::tableau(std::move(out));
  });
  // The manual assistant: every sheet's rows (at most the first 12 after the header are
  // what the column step shows, so the rows travel whole only once) with its detected mapping.
  r.ajouter("import.manuel.lire", [](ContexteEspace&, const Valeur&, Joint joint) {
    std::vector<Valeur> feuilles;
    for (const FeuilleAssistant& f : lireClasseurAssistant(fichier(joint))) {
      std::vector<Valeur> lignes;
      for (const LigneAssistant& l : f.lignes) {
        // Each cell of the row is converted to a Valeur one by one, and the bold flag travels
        // alongside.
        std::vector<Valeur> cellules(l.cellules.begin(), l.cellules.end());
        lignes.push_back(Valeur::objet({{"cellules", Valeur::tableau(std::move(cellules))}, {"gras", l.gras}}));
      }
      feuilles.push_back(Valeur::objet({{"nom", f.nom},
                                        {"lignes", Valeur::tableau(std::move(lignes))},
                                        {"correspondance", correspondanceEnValeur(detecterEntete(f.lignes))}}));
    }
    return Valeur::tableau(std::move(feuilles));
  });
  r.ajouter("import.manuel.classer", [](ContexteEspace&, const Valeur& a, Joint joint) {
    const auto feuilles = lireClasseurAssistant(fichier(joint));
    // The sheet index defaults to 0. An index past the last sheet, such as 3 for a three-sheet
    // workbook, throws.
    const std::size_t f = indexPositif(a, "feuille", 0);
    if (f >= feuilles.size()) throw ArgumentInvalide("import.argumentInvalide", {{"nom", "feuille"}});
    // The mapping the page confirmed or edited drives the classification, not the detected one.
    const auto rangees = classerLignes(feuilles[f].lignes, correspondanceDepuisValeur(champ(a, "correspondance")));
    return Valeur::objet({{"rangees", rangeesEnValeur(rangees)}, {"resume", resumeManuel(rangees)}});
  });
  r.ajouter("import.manuel.fusionner", [](ContexteEspace& c, const Valeur& a, Joint) {
    std::vector<RangeeAssistant> rangees;
    // The rows come from the page as it last classified and edited them; the file is not read
    // again.
    for (const Valeur& x : champ(a, "rangees").elements()) rangees.push_back(rangeeDepuisValeur(x));
    const ModeImport mode = modeDe(a);
    const bool applique = c.espace.appliquer("metre", texte(a, "affaire"), [&](const Valeur& m) {
      return fusionnerRangees(m, rangees, mode, c.espace.ports().nouvelId);
    });
    return Valeur::objet({{"applique", applique}});
  });
}

}  // namespace ovrelia
