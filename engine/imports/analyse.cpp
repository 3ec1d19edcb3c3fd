/*
 * Turns a read document into classified rows by asking an Analyseur twice over: first about the
 * whole document (sheet roles, column mapping, currency, VAT rate, multiplier), then about its
 * rows. Each answer is a Valeur tree read back through strict readers that refuse a missing, extra
 * or mistyped field with DonneeInvalide; the matching ...EnValeur functions write the same field
 * names, so what they write reads back. analyserGrille feeds the document answer into the context
 * of every block, carries the lots still open from earlier blocks of a sheet, and halves a block
 * whose answer was truncated. analyserPdf sends the raw bytes to both calls instead. The token
 * consumption of every call is added into the result.
 */
#include "imports/analyse.hpp"

#include "core/messages.hpp"
#include "core/texte.hpp"
#include "imports/consignes.hpp"
#include "imports/texte_analyse.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace ovrelia {

namespace {

// Every refusal of a malformed answer uses this one message key; the detail names the path of the
// field, such as feuilles[].role.
[[noreturn]] void invalide(const std::string& detail) {
  throw DonneeInvalide("import.enregistrementInvalide", {{"detail", detail}});
}

// An absent optional becomes JSON null, which entierOuNull and texteOuNull read back as none.
Valeur optionnel(const std::optional<std::string>& t) { return t ? Valeur(*t) : Valeur(); }
Valeur optionnel(const std::optional<int>& n) { return n ? Valeur::entier(*n) : Valeur(); }

// Requires an object with exactly the listed members and names the first missing one; the search
// for an extra member runs only when the member count differs from the expected one.
void champsExacts(const Valeur& v, std::initializer_list<const char*> noms, const std::string& ou) {
  if (!v.estObjet()) invalide(ou + " n'est pas un objet");
  for (const char* n : noms)
    if (!v.contient(n)) {
      std::string detail = ou;
      detail.append(" : champ ").append(n).append(" absent");
      invalide(detail);
    }
  // Every expected field is there: any other member is one too many.
  if (v.nombreDeMembres() != noms.size()) {
    for (const std::string& n : v.noms())
      if (std::find_if(noms.begin(), noms.end(), [&](const char* m) { return n == m; }) == noms.end())
        invalide(std::string(ou).append(" : champ inattendu ").append(n));
  }
}

int entier(const Valeur& v, const std::string& ou) {
  const std::string_view t = v.texte();
  // Accepts only a JSON number with no fraction or exponent and at most nine characters, so
  // std::stoi cannot overflow: "999999999" and "-99999999" both fit in an int.
  if (!v.estNombre() || t.find_first_of(".eE") != std::string_view::npos || t.size() > 9)
    invalide(ou + " n'est pas un entier");
  return std::stoi(std::string(t));
}
std::optional<int> entierOuNull(const Valeur& v, const std::string& ou) {
  if (v.estNull()) return std::nullopt;
  return entier(v, ou);
}
std::string texte(const Valeur& v, const std::string& ou) {
  if (!v.estTexte()) invalide(ou + " n'est pas un texte");
  return std::string(v.texte());
}
std::optional<std::string> texteOuNull(const Valeur& v, const std::string& ou) {
  if (v.estNull()) return std::nullopt;
  return texte(v, ou);
}
// Returns the text only when it equals one of `permis`, otherwise refuses and names the value
// found.
std::string parmi(const Valeur& v, std::initializer_list<const char*> permis, const std::string& ou) {
  std::string t = texte(v, ou);
  for (const char* p : permis)
    if (t == p) return t;
  invalide(ou + " : valeur inattendue " + t);
}

}  // namespace

// Linear search by sheet index; null when that sheet has no column mapping.
const ColonnesFeuille* AnalyseDocument::colonnesDe(int feuille) const {
  for (const ColonnesFeuille& c : colonnes)
    if (c.feuille == feuille) return &c;
  return nullptr;
}

Valeur documentEnValeur(const AnalyseDocument& d) {
  std::vector<Valeur> feuilles, colonnes, remarques;
  for (const RoleFeuille& f : d.feuilles)
    feuilles.push_back(Valeur::objet(
        {{"index", Valeur::entier(f.index)}, {"role", f.role}, {"importer", f.importer}, {"raison", f.raison}}));
  for (const ColonnesFeuille& c : d.colonnes)
    colonnes.push_back(Valeur::objet({{"feuille", Valeur::entier(c.feuille)},
                                      {"ligneEntete", optionnel(c.ligneEntete)},
                                      {"code", optionnel(c.code)},
                                      {"designation", optionnel(c.designation)},
                                      {"unite", optionnel(c.unite)},
                                      {"quantite", optionnel(c.quantite)},
                                      {"pu", optionnel(c.pu)},
                                      {"montant", optionnel(c.montant)},
                                      {"raisonQuantite", c.raisonQuantite}}));
  for (const std::string& r : d.remarques) remarques.emplace_back(r);
  return Valeur::objet({{"feuilles", Valeur::tableau(feuilles)},
                        {"colonnes", Valeur::tableau(colonnes)},
                        {"devise", optionnel(d.devise)},
                        {"tauxTva", optionnel(d.tauxTva)},
                        {"multiplicateur", optionnel(d.multiplicateur)},
                        {"remarques", Valeur::tableau(remarques)}});
}

// Reads the first answer: each list must be an array and each element must carry exactly its
// fields; a sheet's role must be one of seven words, but its index is not compared with the
// document's sheets here.
AnalyseDocument documentDepuisValeur(const Valeur& v) {
  champsExacts(v, {"feuilles", "colonnes", "devise", "tauxTva", "multiplicateur", "remarques"}, "document");
  AnalyseDocument d;
  if (!v["feuilles"].estTableau() || !v["colonnes"].estTableau() || !v["remarques"].estTableau())
    invalide("document : liste attendue");
  for (const Valeur& f : v["feuilles"].elements()) {
    champsExacts(f, {"index", "role", "importer", "raison"}, "feuilles[]");
    if (!f["importer"].estBooleen()) invalide("feuilles[].importer n'est pas un booléen");
    d.feuilles.push_back(
        {entier(f["index"], "feuilles[].index"),
         parmi(f["role"], {"dqe", "recapitulatif", "sous_detail", "metre", "couverture", "obsolete", "autre"},
               "feuilles[].role"),
         f["importer"].booleen(), texte(f["raison"], "feuilles[].raison")});
  }
  for (const Valeur& c : v["colonnes"].elements()) {
    champsExacts(
        c, {"feuille", "ligneEntete", "code", "designation", "unite", "quantite", "pu", "montant", "raisonQuantite"},
        "colonnes[]");
    ColonnesFeuille k;
    k.feuille = entier(c["feuille"], "colonnes[].feuille");
    k.ligneEntete = entierOuNull(c["ligneEntete"], "colonnes[].ligneEntete");
    k.code = texteOuNull(c["code"], "colonnes[].code");
    k.designation = texteOuNull(c["designation"], "colonnes[].designation");
    k.unite = texteOuNull(c["unite"], "colonnes[].unite");
    k.quantite = texteOuNull(c["quantite"], "colonnes[].quantite");
    k.pu = texteOuNull(c["pu"], "colonnes[].pu");
    k.montant = texteOuNull(c["montant"], "colonnes[].montant");
    k.raisonQuantite = texte(c["raisonQuantite"], "colonnes[].raisonQuantite");
    d.colonnes.push_back(std::move(k));
  }
  d.devise = texteOuNull(v["devise"], "devise");
  d.tauxTva = texteOuNull(v["tauxTva"], "tauxTva");
  d.multiplicateur = texteOuNull(v["multiplicateur"], "multiplicateur");
  for (const Valeur& r : v["remarques"].elements()) d.remarques.push_back(texte(r, "remarques[]"));
  return d;
}

Valeur lignesEnValeur(const std::vector<LigneClassee>& lignes) {
  std::vector<Valeur> l;
  l.reserve(lignes.size());
  for (const LigneClassee& x : lignes) {
    char confiance[32];
    // %g keeps six significant digits, so a confidence of 0.123456789 is written as 0.123457 and
    // reads back rounded.
    std::snprintf(confiance, sizeof confiance, "%g", x.confiance);
    l.push_back(Valeur::objet({{"feuille", Valeur::entier(x.feuille)},
                               {"ligne", Valeur::entier(x.ligne)},
                               {"type", x.type},
                               {"parent", optionnel(x.parent)},
                               {"code", optionnel(x.code)},
                               {"designation", x.designation},
                               {"unite", optionnel(x.unite)},
                               {"confiance", Valeur::nombre(confiance)},
                               {"remarque", optionnel(x.remarque)},
                               {"valeurs", x.valeurs ? Valeur::objet({{"quantite", optionnel(x.valeurs->quantite)},
                                                                      {"pu", optionnel(x.valeurs->pu)},
                                                                      {"montant", optionnel(x.valeurs->montant)}})
                                                     : Valeur()}}));
  }
  // Wrapped in an object under "lignes", the shape lignesDepuisValeur demands.
  return Valeur::objet({{"lignes", Valeur::tableau(std::move(l))}});
}

std::vector<LigneClassee> lignesDepuisValeur(const Valeur& v) {
  champsExacts(v, {"lignes"}, "classement");
  if (!v["lignes"].estTableau()) invalide("lignes n'est pas une liste");
  std::vector<LigneClassee> lignes;
  for (const Valeur& x : v["lignes"].elements()) {
    champsExacts(
        x, {"feuille", "ligne", "type", "parent", "code", "designation", "unite", "confiance", "remarque", "valeurs"},
        "lignes[]");
    LigneClassee l;
    l.feuille = entier(x["feuille"], "lignes[].feuille");
    l.ligne = entier(x["ligne"], "lignes[].ligne");
    l.type =
        parmi(x["type"], {"lot", "titre", "poste", "reference", "total", "recapitulatif", "ignorer"}, "lignes[].type");
    l.parent = entierOuNull(x["parent"], "lignes[].parent");
    l.code = texteOuNull(x["code"], "lignes[].code");
    l.designation = texte(x["designation"], "lignes[].designation");
    l.unite = texteOuNull(x["unite"], "lignes[].unite");
    if (!x["confiance"].estNombre()) invalide("lignes[].confiance n'est pas un nombre");
    // The member is already known to be a number, so strtod only has to read its text.
    l.confiance = std::strtod(std::string(x["confiance"].texte()).c_str(), nullptr);
    l.remarque = texteOuNull(x["remarque"], "lignes[].remarque");
    // A null `valeurs` leaves l.valeurs empty; otherwise it must hold exactly quantite, pu and
    // montant.
    if (!x["valeurs"].estNull()) {
      const Valeur& v = x["valeurs"];
      champsExacts(v, {"quantite", "pu", "montant"}, "lignes[].valeurs");
      l.valeurs = ValeursLigne{texteOuNull(v["quantite"], "lignes[].valeurs.quantite"),
                               texteOuNull(v["pu"], "lignes[].valeurs.pu"),
                               texteOuNull(v["montant"], "lignes[].valeurs.montant")};
    }
    lignes.push_back(std::move(l));
  }
  return lignes;
}

Valeur analyseEnValeur(const Analyse& a) {
  std::vector<Valeur> non;
  for (const auto& [f, l] : a.nonAnalysees)
    non.push_back(Valeur::objet({{"feuille", Valeur::entier(f)}, {"ligne", Valeur::entier(l)}}));
  // Only the array is taken out of the wrapper that lignesEnValeur builds.
  return Valeur::objet({{"document", documentEnValeur(a.document)},
                        {"lignes", lignesEnValeur(a.lignes)["lignes"]},
                        {"nonAnalysees", Valeur::tableau(std::move(non))},
                        {"consommation", Valeur::objet({{"entree", Valeur::entier(a.consommation.entree)},
                                                        {"sortie", Valeur::entier(a.consommation.sortie)},
                                                        {"cacheLu", Valeur::entier(a.consommation.cacheLu)}})},
                        {"modele", a.modele}});
}

// Lower-cases, drops combining marks U+0300 to U+036F, maps Latin-1 small letters to their base
// letter and trims spaces: in "élément", é is U+00E9, base[9] is 'e', giving "element".
std::string normaliser(std::string_view texte) {
  std::string bas = lowerCase(texte);
  std::string s;
  for (std::size_t p = 0; p < bas.size();) {
    const std::size_t avant = p;
    const char32_t cp = nextCodePoint(bas, p);
    // The mark is skipped; nextCodePoint has already moved p past it.
    if (cp >= 0x300 && cp <= 0x36F) continue;
    if (cp >= 0xE0 && cp <= 0xFF) {
      // Latin-1 small letters without their accent (what NFD then dropping the marks gives); '.' keeps the letter.
      static const char base[] = "aaaaaa.ceeeeiiii.nooooo..uuuuy.y";
      // A '.' entry falls through to the copy below and keeps the letter's original bytes.
      if (base[cp - 0xE0] != '.') {
        s += base[cp - 0xE0];
        continue;
      }
    }
    s.append(bas.substr(avant, p - avant));
  }
  return std::string(trimSpaces(s));
}

namespace {

void ajouterConsommation(Consommation& total, const Consommation& c) {
  total.entree += c.entree;
  total.sortie += c.sortie;
  total.cacheLu += c.cacheLu;
}

// The open-lots carry-over of a sheet: the chain of lots and titles still open after the lines so far.
std::string lotsOuverts(const std::vector<LigneClassee>& lignes, int feuille) {
  std::vector<const LigneClassee*> deLaFeuille;
  for (const LigneClassee& l : lignes)
    if (l.feuille == feuille) deLaFeuille.push_back(&l);
  if (deLaFeuille.empty()) return {};
  auto trouver = [&](std::optional<int> n) -> const LigneClassee* {
    if (!n) return nullptr;
    for (const LigneClassee* l : deLaFeuille)
      if (l->ligne == *n) return l;
    return nullptr;
  };
  const LigneClassee* dernier = deLaFeuille.back();
  // Starts from the sheet's last classified line, itself when it is a lot or title and otherwise
  // its parent, then climbs through the parents.
  const LigneClassee* l = dernier->type == "lot" || dernier->type == "titre" ? dernier : trouver(dernier->parent);
  std::vector<const LigneClassee*> chaine;
  std::set<int> vus;
  // Stops at ten levels or at a row seen before, so a parent cycle in an answer cannot loop
  // forever.
  while (l && chaine.size() < 10 && vus.insert(l->ligne).second) {
    chaine.push_back(l);
    l = trouver(l->parent);
  }
  if (chaine.empty()) return {};
  std::string s =
      "Lots ouverts \xC3\xA0 la fin du bloc pr\xC3\xA9"
      "c\xC3\xA9"
      "dent : ";
  // Walks the chain backwards so the outermost lot prints first, as in "L3 LOT1 Gros oeuvre > L7
  // Fondations".
  for (std::size_t i = chaine.size(); i-- > 0;) {
    const LigneClassee* c = chaine[i];
    s += std::string(trimSpaces("L" + std::to_string(c->ligne) + " " + c->code.value_or("") + " " + c->designation));
    if (i) s += " > ";
  }
  return s;
}

// Holds references to the caller's document, analyser, context and result for one analyserGrille
// call, and must not outlive them.
struct Passe {
  const DocumentLu& document;
  Analyseur& analyseur;
  const std::string& contexte;
  Analyse& resultat;

  void bloc(int feuille, std::span<const LigneLue> lignes, int profondeur) {
    std::string contenu;
    const std::string suite = lotsOuverts(resultat.lignes, feuille);
    if (!suite.empty()) contenu += suite + "\n";
    contenu += enteteFeuille(document.feuilles[static_cast<std::size_t>(feuille)], static_cast<std::size_t>(feuille));
    for (const LigneLue& l : lignes) contenu += "\n" + ligneEnTexte(l);
    ReponseAnalyseur r;
    try {
      r = analyseur.analyser({consignesBlocDqe(), contexte, contenu, "lignes", {}});
    } catch (const ReponseTronquee&) {
      // On a truncated answer, a block of more than one row is halved, down to depth four: 100
      // rows become at worst 16 blocks of 6 or 7 rows; past that depth, or with one row, the
      // truncation is thrown on.
      if (profondeur >= 4 || lignes.size() <= 1) throw;
      const std::size_t moitie = (lignes.size() + 1) / 2;
      // The first half goes first so that its kept lines are already in the result and feed the
      // open-lot carry-over of the second half.
      bloc(feuille, lignes.subspan(0, moitie), profondeur + 1);
      bloc(feuille, lignes.subspan(moitie), profondeur + 1);
      return;
    }
    // Only answers that arrived are counted; a truncated call adds no consumption.
    ajouterConsommation(resultat.consommation, r.consommation);
    std::set<int> numeros;
    for (const LigneLue& l : lignes) numeros.insert(l.n);
    // A row the answer repeats gives one line: the first.
    for (LigneClassee& l : lignesDepuisValeur(r.resultat))
      if (l.feuille == feuille && numeros.erase(l.ligne)) resultat.lignes.push_back(std::move(l));
  }
};

}  // namespace

Analyse analyserGrille(const DocumentLu& document, Analyseur& analyseur, const OptionsAnalyse& options) {
  Analyse a;
  a.modele = analyseur.description();
  const ReponseAnalyseur premier =
      analyseur.analyser({consignesDocumentDqe(), "", echantillonDocument(document), "document", {}});
  a.document = documentDepuisValeur(premier.resultat);
  ajouterConsommation(a.consommation, premier.consommation);
  std::vector<int> feuilles;
  // A sheet the first answer marks for import but whose index lies outside the document is
  // dropped.
  for (const RoleFeuille& f : a.document.feuilles)
    if (f.importer && f.index >= 0 && static_cast<std::size_t>(f.index) < document.feuilles.size())
      feuilles.push_back(f.index);
  // Blocks are counted before any is sent, so avancement goes from (0, total) up to (total,
  // total).
  std::size_t total = 0;
  for (int f : feuilles)
    total += blocsFeuille(document.feuilles[static_cast<std::size_t>(f)], options.tailleBloc).size();
  if (options.avancement) options.avancement(0, total);
  // Every block is sent with the whole document analysis as its context.
  const std::string contexte = "Analyse du document : " + documentEnValeur(a.document).enJson();
  Passe passe{document, analyseur, contexte, a};
  std::size_t faits = 0;
  for (int f : feuilles) {
    for (const auto& b : blocsFeuille(document.feuilles[static_cast<std::size_t>(f)], options.tailleBloc)) {
      passe.bloc(f, b, 0);
      if (options.avancement) options.avancement(++faits, total);
    }
  }
  // Any row of an imported sheet that no kept line names is listed in nonAnalysees, in sheet order
  // and then row order.
  std::set<std::pair<int, int>> couvertes;
  for (const LigneClassee& l : a.lignes) couvertes.emplace(l.feuille, l.ligne);
  for (int f : feuilles)
    for (const LigneLue& l : document.feuilles[static_cast<std::size_t>(f)].lignes)
      if (!couvertes.count({f, l.n})) a.nonAnalysees.emplace_back(f, l.n);
  return a;
}

Analyse analyserPdf(std::string_view octets, Analyseur& analyseur) {
  Analyse a;
  a.modele = analyseur.description();
  // Both calls receive the raw bytes and there is no block splitting, so a truncated answer is not
  // halved and retried here.
  const ReponseAnalyseur premier = analyseur.analyser(
      {consignesDocumentDqe(true), "", "Analyse ce document dans son ensemble.", "document", octets});
  a.document = documentDepuisValeur(premier.resultat);
  ajouterConsommation(a.consommation, premier.consommation);
  const ReponseAnalyseur second =
      analyseur.analyser({consignesBlocDqe(true), "Analyse du document : " + documentEnValeur(a.document).enJson(),
                          "Classe toutes les lignes du document.", "lignes", octets});
  ajouterConsommation(a.consommation, second.consommation);
  std::set<int> vues;
  for (LigneClassee& l : lignesDepuisValeur(second.resultat)) {
    // Every line is put on sheet 0, and a repeated row number keeps only its first line.
    l.feuille = 0;
    if (vues.insert(l.ligne).second) a.lignes.push_back(std::move(l));
  }
  return a;
}

}  // namespace ovrelia
