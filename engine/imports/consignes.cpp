/*
 * Builds the instruction text sent to the model for each pass over a bill. Each result is the
 * shared context, then the pass's own text after a blank line. For a PDF a final text is appended
 * that asks the model to read the numbers itself. The type names and parent rules the block pass
 * sets are the same strings the proposal assembly tests.
 */
#include "imports/consignes.hpp"

namespace ovrelia {

namespace {

// Shared by both passes. It describes the text form the document arrives in: L40 for row 40,
// column:value cells, [g] bold, [f] fill, [r2] indent, and {=…} for the original formula. It then
// lists what such bills usually look like, and says the model never copies numbers because the
// engine reads the cells.
const char* const kCommun =
    R"ovr(Tu aides un métreur à importer un devis quantitatif et estimatif (DQE), un bordereau ou un devis de travaux du BTP dans un logiciel de chiffrage. Les documents viennent surtout d'Afrique de l'Ouest francophone, en francs CFA.

Le document t'est donné sous forme de texte : une ligne par ligne du fichier, « L40 » pour la ligne 40, puis les cellules non vides sous la forme « colonne:valeur ». [g] signale le gras, [f] un fond coloré, [r2] un retrait, {=…} la formule d'origine de la cellule.

Ce que l'on sait de ces documents :
- La hiérarchie va du lot (corps d'état) au poste chiffré, avec souvent des sous-lots et des titres intermédiaires sans numéro (« RDC », « W.C. : », « Réseau eaux usées », « DALOTS »). Le gras et le fond coloré marquent souvent les lots et les titres.
- La numérotation est un libellé, pas un rang : chiffres romains (II, III… XVI), entiers, décimaux (3.1.2), séries de centaines en travaux publics (000, 100, 201 a), familles de lettres (E4 4.31). Elle peut avoir des trous et des doublons. Le numéro d'un poste est parfois dans sa désignation (« 1-Fouilles en trous »).
- Il peut y avoir plusieurs colonnes de quantité (par exemple celle du maître d'ouvrage et celle de l'entreprise). La bonne est en général celle qu'utilise la formule du montant.
- Une feuille masquée est souvent une version ancienne ou une feuille de calcul. Une feuille peut être la copie d'une autre.
- En bas de feuille, un récapitulatif reprend les lots : ce ne sont pas de nouveaux lots.
- Une ligne de référence (« Linéaire total des murs », sans prix) sert au calcul d'autres quantités : ce n'est pas un poste.
- « PM » signifie pour mémoire. « Ft », « ff », « Forf. » signifient forfait. « Rlx » signifie rouleau.

Règles :
- Ne recopie jamais un nombre du document pour le calculer : le logiciel lit lui-même les cellules. Tu indiques seulement les colonnes et le rôle des lignes.
- Réponds dans la langue du document pour les désignations.
- En cas de doute, baisse la confiance et explique le doute en une phrase courte dans la remarque.)ovr";

// First pass: for each sheet, its role, whether to import it and why. For each sheet to import,
// the header row and the letter of every useful column, with the reason for the quantity column.
// It also asks for currency, VAT rate and multiplier when the document shows them.
const char* const kPremier =
    R"ovr(Première étape : comprends le document dans son ensemble à partir de l'extrait fourni (début de chaque feuille, lignes de totaux, fin).

Pour chaque feuille : son rôle, si elle doit être importée, et pourquoi en une phrase. N'importe en général qu'une feuille de DQE par ouvrage ; évite les copies, les feuilles masquées obsolètes et les récapitulatifs.
Pour chaque feuille à importer : la ligne des titres de colonnes et la lettre de chaque colonne utile (numéro, désignation, unité, quantité, prix unitaire, montant), avec la raison du choix de la colonne de quantité.
Indique aussi la devise, le taux de TVA et un éventuel multiplicateur (nombre d'exemplaires) si le document les montre.)ovr";

// Second pass, per block: the seven types lot, titre, poste, reference, total, recapitulatif and
// ignorer. The parent is the row of the containing lot or title in the same sheet. A total's
// parent is the lot it totals, which is how lot totals are matched. The lots left open at the end
// of the previous block are given for continuity.
const char* const kBloc =
    R"ovr(Deuxième étape : classe chaque ligne du bloc fourni, sans en oublier, en t'appuyant sur l'analyse du document déjà faite.

Types : « lot » pour un lot ou sous-lot numéroté, « titre » pour un titre intermédiaire sans numéro, « poste » pour une ligne chiffrable (avec une unité ou une quantité), « reference » pour une ligne de référence de calcul, « total » pour un sous-total ou un total, « recapitulatif » pour une ligne du récapitulatif, « ignorer » pour le reste (en-têtes, lignes vides de sens, notes).
Parent : le numéro de la ligne du lot ou du titre qui contient la ligne, dans la même feuille ; null au premier niveau. Un total a pour parent le lot qu'il totalise.
Code : le numéro du lot ou du poste, pris dans la colonne de numéro ou au début de la désignation.
Désignation : le libellé ; complète-le avec celui du parent quand il est partiel (« Dim. : 240 x 220 » sous « Châssis alu coulissant »).
Les lots encore ouverts à la fin du bloc précédent te sont donnés : rattache-leur les premières lignes si c'est le cas.)ovr";

// Appended last, for PDFs only. Unlike the shared rule, it asks for each poste's numbers in
// valeurs as decimal text with a point, lines numbered from 1 in reading order, and sheet 0.
const char* const kPdf =
    R"ovr(Ce document est un PDF, peut-être scanné. Il n'a pas de cellules : lis toi-même les nombres de chaque poste (quantité, prix unitaire, montant) et donne-les dans « valeurs », en écriture décimale avec un point et sans séparateur de milliers. Utilise comme numéro de « ligne » l'ordre d'apparition des lignes dans le document, à partir de 1, et « feuille » 0. Les totaux seront vérifiés par le logiciel.)ovr";

// This helper is local to this file and unrelated to the proposal assembler. assembler(kCommun,
// kBloc, true) gives the common text, a blank line, the block text, a blank line, then the PDF
// text.
std::string assembler(const char* premier, const char* second, bool pdf) {
  std::string s = std::string(premier) + "\n\n" + second;
  if (pdf) s += std::string("\n\n") + kPdf;
  return s;
}

}  // namespace

std::string consignesDocumentDqe(bool pdf) { return assembler(kCommun, kPremier, pdf); }
std::string consignesBlocDqe(bool pdf) { return assembler(kCommun, kBloc, pdf); }

}  // namespace ovrelia
