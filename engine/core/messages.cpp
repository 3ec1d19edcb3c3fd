/*
 * Holds the table of message codes with their French wordings and converts both ways between a
 * code with parameters and its French text. formuler looks a code up and fills its placeholders
 * from the parameters. decoder runs the other way: it tries each wording of the table on a text
 * through correspond and keeps the match whose literal parts are longest. Both cut a wording with
 * morceaux into alternating literal parts and placeholder names, so a wording's literal text and
 * its {names} tie the two directions together.
 */
#include "core/messages.hpp"

#include <algorithm>

namespace ovrelia {

const std::vector<ModeleMessage>& tableDesMessages() {
  // Built once, on the first call, as a function-local static. Order matters twice: formuler words
  // a code from its first entry, and decoder keeps the earlier of two wordings that match with the
  // same literal weight. Codes such as quantite_nulle have no placeholder, so decoder finds them
  // only in a text equal to their wording.
  static const std::vector<ModeleMessage> table = {
      // Arguments of the JSON operations.
      {"argument.pasUnObjet", "les arguments doivent être un objet JSON"},
      {"argument.manquant", "argument manquant : {nom}"},
      {"argument.texteAttendu", "argument textuel attendu : {nom}"},
      {"argument.nonEntier", "argument non entier : {nom}"},
      {"argument.listeAttendue", "liste attendue : {nom}"},
      {"argument.entierPositifAttendu", "entier positif attendu : {nom}"},
      {"operation.inconnue", "opération inconnue : {operation}"},
      {"operation.metreInconnue", "opération de métré inconnue : {operation}"},
      {"operation.ressourcesInconnue", "opération de ressources inconnue : {operation}"},
      {"operation.prixInconnue", "opération de prix inconnue : {operation}"},
      {"operation.compositionInconnue", "action de composition inconnue : {action}"},
      {"json.invalide", "JSON invalide (position {position}) : {detail}"},
      {"vecteur.arrondiInconnu", "unknown rounding mode {mode}"},
      {"index.tropDIdentifiants", "too many ids for one index"},
      // Workspace.
      {"magasin.inconnu", "magasin inconnu : {magasin}"},
      {"magasin.sansHistorique", "magasin sans historique par affaire : {magasin}"},
      {"modele.inconnu", "modèle inconnu : {modele}"},
      {"modele.nomVide", "nom du modèle vide"},
      {"espace.lectureSeule", "Lecture seule : votre rôle ne permet pas de modifier les données de l'entreprise"},
      // Document sync.
      {"synchro.reponseAttendue", "réponse du service attendue"},
      {"synchro.statutInvalide", "statut de réponse invalide"},
      {"synchro.corpsJointAttendu", "corps joint attendu"},
      {"synchro.sessionAttendue", "session attendue"},
      // Numbers and formulas.
      {"nombre.invalide", "Nombre invalide : {valeur}"},
      {"nombre.decimalVide", "Valeur décimale vide"},
      {"nombre.decimalInvalide", "Valeur décimale invalide : {valeur}"},
      {"nombre.decimalesInvalides", "Nombre de décimales invalide : {valeur}"},
      {"nombre.pasArrondi", "Le pas d'arrondi doit être strictement positif"},
      {"nombre.horsLimites", "Valeur décimale hors limites"},
      {"nombre.pasUnDecimal", "not a decimal number"},
      {"formule.vide", "Formule vide"},
      {"formule.incomplete", "Formule incomplète"},
      {"formule.caractereNonAutorise", "Caractère non autorisé : {caractere}"},
      {"formule.symboleInattendu", "Symbole inattendu : {symbole}"},
      {"formule.parentheseManquante", "Parenthèse fermante manquante"},
      {"formule.divisionParZero", "Division par zéro"},
      {"lettres.entierPositif", "Seul un entier positif s'écrit en lettres"},
      // Take-off.
      {"metre.invalide", "métré invalide : {raison}"},
      {"metreInvalide.pasUnObjet", "métré invalide : un objet avec noeuds et enfants est attendu"},
      {"metreInvalide.noeudsManquants", "métré invalide : l'objet noeuds manque"},
      {"metreInvalide.enfantsManquants", "métré invalide : l'objet enfants manque"},
      {"metreInvalide.racineManquante", "métré invalide : la liste racine manque dans enfants"},
      {"metreInvalide.noeudPasUnObjet", "métré invalide : le noeud {id} n'est pas un objet"},
      {"metreInvalide.typeInconnu", "métré invalide : le noeud {id} a un type inconnu « {type} »"},
      {"metreInvalide.champPasUnBooleen", "métré invalide : le champ {champ} du noeud {id} n'est pas un booléen"},
      {"metreInvalide.champPasUnTexte", "métré invalide : le champ {champ} du noeud {id} n'est pas un texte"},
      {"metreInvalide.enfantsPasUneListe", "métré invalide : les enfants de {parent} ne sont pas une liste"},
      {"metreInvalide.enfantPasUnIdentifiant", "métré invalide : un enfant de {parent} n'est pas un identifiant"},
      {"metreInvalide.enfantInconnu", "métré invalide : l'enfant {id} de {parent} n'existe pas"},
      {"metre.placement", "Un {type} ne peut pas être placé ici"},
      {"metre.noeudInconnu", "Noeud inconnu : {id}"},
      {"quantite.dimensionManquante", "Dimension manquante : {dimension}"},
      // Pricing.
      {"k.champNegatif", "{champ} ne peut pas être négatif"},
      {"k.denominateur", "FG + FA + A + B doit rester strictement inférieur à 100 % du prix de vente"},
      {"k.nonPositif", "K doit être strictement positif"},
      {"k.valeurManquante", "Valeur manquante"},
      {"k.valeurNegative", "Valeur négative : {valeur}"},
      {"equipe.heuresParJour", "Heures par jour invalide : {valeur}"},
      {"equipe.rendement", "Rendement invalide : {valeur}"},
      {"equipe.uniteDeTemps", "Unité de temps attendue (h ou j) : {unite}"},
      {"dqe.quantiteNegative", "La quantité d'un poste ne peut pas être négative"},
      {"dqe.tvaNegative", "Le taux de TVA ne peut pas être négatif"},
      {"dqe.vide", "Le DQE est vide"},
      {"classeur.ecriture", "Le classeur n'a pas pu être écrit : {detail}"},
      {"bibliotheque.inconnue", "Bibliothèque inconnue : {id}"},
      // Imports.
      {"import.formatNonPrisEnCharge", "Format non pris en charge : {format}"},
      {"import.dwg",
       "Le DWG est le format fermé d'AutoCAD : demandez au cabinet un export DXF (commande DXFOUT ou « Enregistrer "
       "sous… DXF »), ou un PDF."},
      {"import.fichierIllisible", "Le fichier n'a pas pu être lu : {detail}"},
      {"import.enregistrementInvalide", "Réponse d'analyse invalide : {detail}"},
      {"import.reglesSansPdf", "L'analyse par règles ne lit pas les PDF"},
      {"ifc.pasIfc", "Ce fichier n'est pas une maquette IFC lisible (format STEP attendu) : {detail}"},
      {"ifc.illisible", "La maquette n'a pas pu être lue : {detail}"},
      {"ifc.tropVolumineux", "La maquette est trop volumineuse ({detail})"},
      {"import.argumentInvalide", "valeur invalide pour l'argument {nom}"},
      {"import.lectureManuelle",
       "Impossible de lire ce fichier. Formats acceptés : .xlsx et .xlsm. Un fichier Excel 97-2003 (.xls) doit être "
       "réenregistré en .xlsx."},
      // Progress statements and the budget.
      {"situations.marcheInconnu", "Montant du marché inconnu : vérifiez le DQE de l'offre."},
      {"situations.avancementInvalide", "Avancement invalide : {texte}"},
      {"situations.pourcentSansQuantite", "Pourcentage sans quantité de marché"},
      {"situations.coefficientInvalide", "Coefficient de révision invalide : {texte}"},
      {"situations.tauxAvanceInvalide", "Taux d'avance invalide : {texte}"},
      {"situations.tauxRemboursementInvalide", "Taux de remboursement invalide : {texte}"},
      {"situations.tauxRetenueInvalide", "Taux de retenue invalide : {texte}"},
      {"situations.tvaInvalide", "TVA invalide : {texte}"},
      {"situations.nombrePositif", "Nombre positif attendu"},
      {"situations.dateInvalide", "Date invalide : AAAA-MM-JJ attendu"},
      {"situations.modeInconnu", "mode de saisie inconnu : {mode}"},
      {"situations.reglageInconnu", "réglage inconnu : {champ}"},
      {"situations.reglagesVerrouilles",
       "Une situation a été soumise : les réglages et la formule de révision avec lesquels elle a été calculée ne "
       "changent plus."},
      {"revision.formuleInvalide", "Formule de révision invalide : {codes}"},
      {"revision.indiceManquant", "Indice du mois manquant : {code}"},
      {"couts.libelleVide", "Libellé manquant"},
      {"couts.montantInvalide", "Montant invalide : {texte}"},
      {"couts.categorieInconnue", "nature de coût inconnue : {categorie}"},
      {"couts.dateInvalide", "Date du coût invalide : AAAA-MM-JJ attendu"},
      {"couts.lotInconnu", "lot inconnu : un lot racine ou « Hors lot » est attendu"},
      {"import.mesureInvalide", "Mesure de plan invalide ({champ}) : {valeur}"},
      // Plans.
      {"dxf.binaire", "DXF binaire : réexportez-le en DXF texte (ASCII)"},
      {"dxf.tropGrand", "Plan trop volumineux pour être lu"},
      {"dxf.codeGroupe", "code de groupe illisible à la ligne {ligne}"},
      {"dxf.sansSection", "pas de section : ce n'est pas un DXF"},
      {"dxf.compteInvalide", "nombre d'éléments impossible dans une entité {type} à la ligne {ligne}"},
      // Pricing diagnostics: the codes the diagnostics view already carries.
      {"quantite_nulle", "Quantité nulle ou absente"},
      {"quantite_negative", "Quantité négative : vérifiez les lignes de calcul du poste"},
      {"dimension_inutile", "Dimension saisie que l'unité n'utilise pas : l'unité est-elle la bonne ?"},
      {"sans_prix", "Ni ouvrage ni déboursé sec : le poste n'a pas de prix"},
      {"main_oeuvre_elevee", "Main-d'œuvre : {valeur} % du déboursé sec"},
      {"marge_negative", "Marge négative : {valeur} %"},
      {"marge_faible", "Marge faible : {valeur} %"},
      // Anything the engine did not word itself.
      {"erreur.autre", "{message}"},
  };
  return table;
}

namespace {

// A wording cut into its literal parts and placeholders, alternately: literal, name, literal, ... literal.
std::vector<std::string_view> morceaux(std::string_view modele) {
  // Always an odd count, the wording alone when it has no placeholder: "argument manquant : {nom}"
  // gives "argument manquant : ", "nom" and an empty last literal. Each '{' is expected to be
  // closed by a later '}'.
  std::vector<std::string_view> out;
  while (true) {
    std::size_t ouvre = modele.find('{');
    if (ouvre == std::string_view::npos) break;
    std::size_t ferme = modele.find('}', ouvre);
    out.push_back(modele.substr(0, ouvre));
    out.push_back(modele.substr(ouvre + 1, ferme - ouvre - 1));
    // The rest after the closing brace is scanned next.
    modele.remove_prefix(ferme + 1);
  }
  out.push_back(modele);
  return out;
}

// The parameters when `texte` is worded by `modele`; its literal length in `poids`.
bool correspond(std::string_view modele, std::string_view texte, Parametres& parametres, std::size_t& poids) {
  std::vector<std::string_view> m = morceaux(modele);
  // The text must start with the first literal, whose length is the first part of the weight.
  if (!texte.starts_with(m[0])) return false;
  poids = m[0].size();
  std::size_t pos = m[0].size();
  // Cleared only once the prefix matches; decoder copies the parameters only from a successful
  // match.
  parametres.clear();
  // Each placeholder's value runs from pos to where the literal after it is found.
  for (std::size_t i = 1; i + 1 < m.size(); i += 2) {
    std::string_view suite = m[i + 1];
    bool dernier = i + 2 == m.size();
    std::size_t fin;
    if (dernier) {
      // The last placeholder takes everything up to the final literal, which must end the text
      // without overlapping what is already consumed; that value may thus contain the final
      // literal's own text.
      if (texte.size() < pos + suite.size() || !texte.ends_with(suite)) return false;
      fin = texte.size() - suite.size();
    } else {
      // Otherwise the first occurrence of the next literal after pos ends the value, so a middle
      // parameter never contains it; an empty next literal, two placeholders side by side, gives
      // the whole rest to the first.
      fin = suite.empty() ? texte.size() : texte.find(suite, pos);
      if (fin == std::string_view::npos) return false;
    }
    // "Nombre invalide : 12a" against "Nombre invalide : {valeur}": the 18-byte prefix matches,
    // the last literal is empty, so valeur is 12a and the weight stays 18.
    parametres.emplace_back(std::string(m[i]), std::string(texte.substr(pos, fin - pos)));
    pos = fin + suite.size();
    poids += suite.size();
  }
  // With a placeholder the end is already anchored; a wording with none matches only a text equal
  // to it.
  return m.size() > 1 || pos == texte.size();
}

}  // namespace

std::string formuler(std::string_view code, const Parametres& parametres) {
  const auto& table = tableDesMessages();
  // A linear search for the first entry with this code; an unknown code comes back as its own
  // text.
  auto it = std::find_if(table.begin(), table.end(), [&](const ModeleMessage& m) { return code == m.code; });
  if (it == table.end()) return std::string(code);
  std::vector<std::string_view> m = morceaux(it->francais);
  std::string out(m[0]);
  // Each placeholder receives the value of every parameter named like it, so a missing one leaves
  // nothing and a repeated name is written twice; parameters no placeholder names are ignored.
  // formuler("argument.manquant", {{"nom", "x"}}) gives "argument manquant : x".
  for (std::size_t i = 1; i + 1 < m.size(); i += 2) {
    for (const auto& [nom, valeur] : parametres) {
      if (nom == m[i]) out += valeur;
    }
    out += m[i + 1];
  }
  return out;
}

Message decoder(std::string_view francais) {
  // The result when no wording matches: the whole text as its {message}.
  Message meilleur{"erreur.autre", {{"message", std::string(francais)}}};
  std::size_t poidsMeilleur = 0;
  Parametres p;
  for (const ModeleMessage& m : tableDesMessages()) {
    std::size_t poids = 0;
    // erreur.autre is skipped: its wording is a lone placeholder that matches any text with weight
    // zero.
    if (std::string_view(m.code) == "erreur.autre" || !correspond(m.francais, francais, p, poids)) continue;
    // Strictly greater, so the earliest entry wins a tie and the longer literal text wins
    // otherwise: "métré invalide : l'objet noeuds manque" matches both metre.invalide and
    // metreInvalide.noeudsManquants, and the second, all literal, is kept.
    if (poids > poidsMeilleur) {
      meilleur = {m.code, p};
      poidsMeilleur = poids;
    }
  }
  return meilleur;
}

}  // namespace ovrelia
