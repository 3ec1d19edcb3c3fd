/*
 * Pure functions over the affaires registry, an object {affaires: id to record, ordre: [ids]}.
 * Each edit returns a new registry, or the given one when nothing applies. Records carry their
 * status history and a modifieLe time. The helpers read status, order and deadlines, and check
 * fields entered by the user.
 */
#include "workspace/registre.hpp"

#include "core/dates.hpp"
#include "core/nombres.hpp"
#include "core/pays.hpp"
#include "core/texte.hpp"

#include <algorithm>

namespace ovrelia {

const std::vector<std::string>& statutsAffaire() {
  // Also serves as the set of statuses changerStatut accepts; any other string is refused there.
  static const std::vector<std::string> statuts = {"brouillon", "remise",   "gagnee",    "perdue",
                                                   "execution", "terminee", "abandonnee"};
  return statuts;
}

std::string groupeDuStatut(std::string_view statut) {
  // Only brouillon, remise, gagnee and execution get their own group; every other string, unknown
  // ones included, lands in closes.
  if (statut == "brouillon") return "etude";
  if (statut == "remise") return "attente";
  if (statut == "gagnee" || statut == "execution") return "obtenues";
  return "closes";
}

Valeur registreVide() { return Valeur::objet({{"affaires", Valeur::objet()}, {"ordre", Valeur::tableau()}}); }

Valeur fusionRegistre(const Valeur& stocke, const Valeur& defauts) {
  // Any malformed top-level shape throws away the whole stored registry in favour of the defaults.
  if (!stocke.estObjet() || !stocke["affaires"].estObjet() || !stocke["ordre"].estTableau()) return defauts;
  const Valeur& affaires = stocke["affaires"];
  std::vector<Valeur> ordre;
  // ordre is rebuilt from the text ids whose record exists, is an object and has a non-empty nom.
  // Records that are not listed stay in affaires, but affairesTriees never shows them.
  for (const Valeur& id : stocke["ordre"].elements()) {
    if (!id.estTexte()) continue;
    const Valeur* record = affaires.trouver(id.texte());
    if (record && record->estObjet() && !texteDe(*record, "nom").empty()) ordre.push_back(id);
  }
  return Valeur::objet({{"affaires", affaires}, {"ordre", Valeur::tableau(std::move(ordre))}});
}

namespace {

Valeur texteOuNull(const Valeur& v) {
  // Non-text values and text that is blank after trimming both become null, so "  " clears the
  // field.
  if (!v.estTexte()) return Valeur();
  std::string_view t = trimmed(v.texte());
  return t.empty() ? Valeur() : Valeur(t);
}

Valeur avecAffaire(const Valeur& registre, std::string_view id, Valeur record) {
  return registre.avec("affaires", registre["affaires"].avec(id, std::move(record)));
}

Valeur entreeHistorique(std::string_view statut, std::string_view date) {
  return Valeur::objet({{"statut", Valeur(statut)}, {"date", Valeur(date)}});
}

// Days since 1970 of a YYYY-MM-DD date; none when it is not a date.
std::optional<long long> lireJour(std::string_view s) {
  int y, m, d;
  if (!lireDate(s, y, m, d)) return std::nullopt;
  // lireDate's month and day are passed on as unsigned values.
  return joursDepuisEpoque(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
}

bool codeMajuscules(const Valeur& v, std::size_t longueur) {
  if (!v.estTexte() || v.texte().size() != longueur) return false;
  // Only ASCII A to Z counts: "CI" passes, while "ci" and "C1" fail.
  return std::all_of(v.texte().begin(), v.texte().end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::size_t nombreDeCaracteres(std::string_view s) {
  std::size_t n = 0;
  // Counts code points rather than bytes, so an accented letter counts once toward the
  // 200-character limit; nextCodePoint moves pos forward.
  for (std::size_t pos = 0; pos < s.size(); ++n) nextCodePoint(s, pos);
  return n;
}

}  // namespace

Creation creerAffaire(const Valeur& registre, const Valeur& champs, std::string_view id, std::string_view maintenant) {
  // Country defaults to CI. When no currency is given as text, it comes from the country, or XOF
  // when the country has none.
  std::string pays = champs["pays"].estTexte() ? std::string(champs["pays"].texte()) : "CI";
  Valeur devise = champs["devise"].estTexte() ? champs["devise"] : Valeur(deviseDuPays(pays).value_or("XOF"));
  Valeur record = Valeur::objet({
      {"id", Valeur(id)},
      {"nom", Valeur(trimmed(champs["nom"].texte()))},
      {"client", texteOuNull(champs["client"])},
      {"statut", Valeur("brouillon")},
      {"pays", Valeur(pays)},
      {"devise", devise},
      {"dateLimiteRemise", texteOuNull(champs["dateLimiteRemise"])},
      {"totalHt", Valeur()},
      {"modifieLe", Valeur(maintenant)},
      {"historique", Valeur::tableau({entreeHistorique("brouillon", maintenant)})},
  });
  Valeur r = avecAffaire(registre, id, std::move(record));
  // A new id is appended at the end of ordre.
  r = r.avec("ordre", r["ordre"].ajoute(Valeur(id)));
  return {std::string(id), r};
}

Valeur modifierAffaire(const Valeur& registre, std::string_view id, const Valeur& champs, std::string_view maintenant) {
  const Valeur* record = affaireDe(registre, id);
  if (!record) return registre;
  Valeur r = *record;
  // Fields are copied as given, except that id is skipped and nom and client are normalised as at
  // creation.
  champs.pourChaqueMembre([&](const std::string& nom, const Valeur& v) {
    if (nom == "id") return;  // the key of the record never changes
    if (nom == "nom") r = r.avec(nom, Valeur(trimmed(v.texte())));
    else if (nom == "client") r = r.avec(nom, texteOuNull(v));
    else r = r.avec(nom, v);
  });
  // modifieLe is refreshed even when champs is empty.
  return avecAffaire(registre, id, r.avec("modifieLe", Valeur(maintenant)));
}

Valeur changerStatut(const Valeur& registre, std::string_view id, std::string_view statut,
                     std::string_view maintenant) {
  const Valeur* record = affaireDe(registre, id);
  // An unknown id or an unchanged status returns the registry as is, and no history entry is
  // added.
  if (!record || texteDe(*record, "statut") == statut) return registre;
  const auto& statuts = statutsAffaire();
  if (std::find(statuts.begin(), statuts.end(), statut) == statuts.end()) return registre;
  // A missing or non-array historique restarts from an empty array.
  Valeur historique = (*record)["historique"].estTableau() ? (*record)["historique"] : Valeur::tableau();
  Valeur r = record->avec("statut", Valeur(statut))
                 .avec("historique", historique.ajoute(entreeHistorique(statut, maintenant)))
                 .avec("modifieLe", Valeur(maintenant));
  return avecAffaire(registre, id, r);
}

Valeur toucherAffaire(const Valeur& registre, std::string_view id, std::string_view maintenant) {
  const Valeur* record = affaireDe(registre, id);
  if (!record) return registre;
  Valeur r = record->avec("modifieLe", Valeur(maintenant));
  // Returns the same registry when maintenant equals the stored modifieLe, so the store sees an
  // equal value and does not write.
  if (r.memeValeur(*record)) return registre;
  return avecAffaire(registre, id, r);
}

Valeur retirerAffaire(const Valeur& registre, std::string_view id) {
  if (!affaireDe(registre, id)) return registre;
  Valeur ordre = registre["ordre"];
  const auto& ids = ordre.elements();
  // Walks backwards so that removing index i does not shift the entries still to visit, and
  // removes every occurrence of the id.
  for (std::size_t i = ids.size(); i-- > 0;) {
    if (ids[i].texte() == id) ordre = ordre.retire(i);
  }
  return registre.avec("affaires", registre["affaires"].sans(id)).avec("ordre", ordre);
}

const Valeur* affaireDe(const Valeur& registre, std::string_view id) {
  const Valeur* r = registre["affaires"].trouver(id);
  // An entry that is not an object is treated as absent.
  return r && r->estObjet() ? r : nullptr;
}

bool estModifiable(const Valeur& registre, std::string_view id) {
  const Valeur* r = affaireDe(registre, id);
  // An unknown id counts as modifiable; a known one is editable only as brouillon.
  return !r || texteDe(*r, "statut") == "brouillon";
}

std::optional<std::string> statutDepuis(const Valeur& registre, std::string_view id) {
  const Valeur* r = affaireDe(registre, id);
  if (!r) return std::nullopt;
  std::string_view statut = texteDe(*r, "statut");
  // The date comes from the latest history entry with the current status. For brouillon, then
  // remise, then brouillon again, it is the second brouillon date.
  const auto& entrees = (*r)["historique"].elements();
  for (auto it = entrees.rbegin(); it != entrees.rend(); ++it) {
    if (texteDe(*it, "statut") == statut) return std::string(texteDe(*it, "date"));
  }
  return std::nullopt;
}

std::vector<const Valeur*> affairesTriees(const Valeur& registre) {
  std::vector<const Valeur*> liste;
  for (const Valeur& id : registre["ordre"].elements()) {
    if (const Valeur* r = affaireDe(registre, id.texte())) liste.push_back(r);
  }
  // Most recent modifieLe first, by plain string comparison, which orders ISO-8601 UTC times of
  // the same format. Ties keep their ordre order.
  std::stable_sort(liste.begin(), liste.end(), [](const Valeur* a, const Valeur* b) {
    return texteDe(*a, "modifieLe") > texteDe(*b, "modifieLe");
  });
  return liste;
}

std::optional<long long> joursEntre(std::string_view de, std::string_view a) {
  auto j1 = lireJour(de), j2 = lireJour(a);
  if (!j1 || !j2) return std::nullopt;
  // Positive when a falls after de.
  return *j2 - *j1;
}

std::optional<std::string> alerteEcheance(const Valeur& affaire, std::string_view aujourdhui) {
  if (texteDe(affaire, "statut") != "brouillon") return std::nullopt;
  auto jours = joursEntre(aujourdhui, texteDe(affaire, "dateLimiteRemise"));
  if (!jours) return std::nullopt;
  // Only a brouillon with a readable deadline warns: a past date gives depassee, and 0 to 7 days
  // ahead, today included, gives proche.
  if (*jours < 0) return "depassee";
  if (*jours <= 7) return "proche";
  return std::nullopt;
}

std::optional<std::string> champInvalide(const Valeur& champs) {
  std::string_view nom = trimmed(champs["nom"].texte());
  if (nom.empty() || nombreDeCaracteres(nom) > 200) return "nom";
  const Valeur& client = champs["client"];
  // client may be null; otherwise it must be text of at most 200 code points after trimming, and
  // empty text passes.
  if (!client.estNull() && (!client.estTexte() || nombreDeCaracteres(trimmed(client.texte())) > 200)) return "client";
  if (!codeMajuscules(champs["pays"], 2)) return "pays";
  if (!codeMajuscules(champs["devise"], 3)) return "devise";
  const Valeur& date = champs["dateLimiteRemise"];
  // Accepted dates: null, empty text, or a 10-character text that lireJour reads as a date.
  if (!date.estNull() &&
      !(date.estTexte() && (date.texte().empty() || (date.texte().size() == 10 && lireJour(date.texte()))))) {
    return "dateLimiteRemise";
  }
  return std::nullopt;
}

}  // namespace ovrelia
