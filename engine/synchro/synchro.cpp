#include "synchro/synchro.hpp"

#include "core/json_survol.hpp"
#include "synchro/empreinte.hpp"

#include <functional>

namespace ovrelia {
namespace {

struct DocumentsRecus {
  std::optional<std::string> horodatage;
  std::vector<std::pair<std::string, DocumentVersionne>> documents;  // in the order received
};

// Gives the content to use for a received document without reading it
// (the very content held here), or none when it must be read.
using Substitut = std::function<std::optional<Valeur>(const std::string& id, long long version)>;

std::optional<DocumentsRecus> documentsDuCorps(const Valeur& corps) {
  if (!corps.estObjet() || !corps["documents"].estTableau()) return std::nullopt;
  DocumentsRecus recus;
  const Valeur& h = corps["horodatage"];
  if (h.estTexte() || h.estNombre()) recus.horodatage = h.texte();
  for (const Valeur& d : corps["documents"].elements()) {
    auto version = versionDe(d["version"]);
    if (!d["type"].estTexte() || !d["cle"].estTexte() || !version) continue;
    recus.documents.emplace_back(identifiantDocument(d["type"].texte(), d["cle"].texte()),
                                 DocumentVersionne{*version, d["contenu"]});
  }
  return recus;
}

// The same from the answer's text, in one pass: each document's fields are
// read from their spans, and its content is parsed only when `substitut` has
// none for it.
std::optional<DocumentsRecus> documentsDuTexte(std::string_view texte, const Substitut& substitut) {
  DocumentsRecus recus;
  auto lireDocument = [&](std::string_view, std::size_t debut) -> std::optional<std::size_t> {
    if (texte[debut] != '{') return finDeValeurJson(texte, debut);  // not a document: passed over
    std::string_view type, cle, version, contenu = "null";
    auto fin = parcourirObjetJson(texte, debut, [&](std::string_view nom, std::size_t d) {
      auto f = finDeValeurJson(texte, d);
      std::string_view v = f ? texte.substr(d, *f - d) : std::string_view();
      if (nom == "type") type = v;
      else if (nom == "cle") cle = v;
      else if (nom == "version") version = v;
      else if (nom == "contenu") contenu = v;
      return f;
    });
    if (!fin || type.empty() || cle.empty() || version.empty()) return fin;
    Valeur t = Valeur::depuisJson(type), c = Valeur::depuisJson(cle);
    auto n = versionDe(Valeur::depuisJson(version));
    if (!t.estTexte() || !c.estTexte() || !n) return fin;
    std::string id = identifiantDocument(t.texte(), c.texte());
    std::optional<Valeur> tenu = substitut(id, *n);
    recus.documents.emplace_back(std::move(id),
                                 DocumentVersionne{*n, tenu ? std::move(*tenu) : Valeur::depuisJson(contenu)});
    return fin;
  };
  bool avecDocuments = false;
  try {
    auto fin = parcourirObjetJson(texte, 0, [&](std::string_view nom, std::size_t d) -> std::optional<std::size_t> {
      if (nom == "documents") {
        auto f = parcourirTableauJson(texte, d, lireDocument);
        avecDocuments = f.has_value();
        return f;
      }
      auto f = finDeValeurJson(texte, d);
      if (f && nom == "horodatage") {
        Valeur h = Valeur::depuisJson(texte.substr(d, *f - d));
        if (h.estTexte() || h.estNombre()) recus.horodatage = h.texte();
      }
      return f;
    });
    if (!fin || sauterBlancsJson(texte, *fin) != texte.size() || !avecDocuments) return std::nullopt;
  } catch (const ErreurJson&) {
    return std::nullopt;
  }
  return recus;
}

// A GET answer: a success whose body holds a `documents` array. Anything else
// is a failure, so that a broken answer never empties the stores.
std::optional<DocumentsRecus> lireDocuments(const ReponseService& r, const Substitut& substitut) {
  if (!r.succes()) return std::nullopt;
  return r.texte ? documentsDuTexte(*r.texte, substitut) : documentsDuCorps(r.corps);
}

}  // namespace

std::string encoderUrl(std::string_view texte) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : texte) {
    bool garde = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
    if (garde) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0xF]);
    }
  }
  return out;
}

std::string cheminDocument(std::string_view id) {
  auto [type, cle] = typeEtCle(id);
  return "/documents/" + encoderUrl(type) + "/" + encoderUrl(cle);
}

// --- Storage ------------------------------------------------------------------
// Failures are ignored: a read that fails counts as absent.

std::optional<std::string> Synchro::lire(const std::string& cle) {
  Stockage* s = espace_.ports().stockage;
  if (!s || !s->disponible()) return std::nullopt;
  return s->lire(cle);
}

void Synchro::ecrire(const std::string& cle, const std::string& valeur) {
  Stockage* s = espace_.ports().stockage;
  if (s && s->disponible()) s->ecrire(cle, valeur);
}

void Synchro::effacer(const std::string& cle) {
  Stockage* s = espace_.ports().stockage;
  if (s && s->disponible()) s->effacer(cle);
}

void Synchro::ecrireConnus() { ecrire(kCleConnus, connusEnJson(connus_)); }

void Synchro::sauvegarder(const std::string& raison, const Valeur& contenu) {
  // Two backups within one millisecond must not overwrite each other.
  std::string cle = kPrefixeSauvegarde + espace_.ports().maintenant();
  std::string libre = cle;
  for (int n = 2; lire(libre); ++n) libre = cle + "-" + std::to_string(n);
  std::string texte = "{\"raison\":";
  ecrireTexteJson(texte, raison);
  texte += ",\"contenu\":";
  contenu.ecrireJson(texte);
  texte += "}";
  ecrire(libre, texte);
}

void Synchro::viderOngletsEtImport() {
  espace_.magasin("onglets").fusionner(Valeur::objet({{"onglets", Valeur::tableau()}}));
  effacer(kCleDernierImport);
}

// --- Start ----------------------------------------------------------------------

Synchro::Suite Synchro::demarrer(const std::string& organisation, bool lectureSeule) {
  bool devientModifiable = lectureSeule_ && !lectureSeule;
  lectureSeule_ = lectureSeule;
  espace_.fixerLectureSeule(lectureSeule);
  if (organisation_ == organisation) {
    if (!devientModifiable) return Suite::Rien;
    // Loaded again before anything is sent: the service's content replaces
    // whatever the stores took while they were read-only.
    organisation_.reset();
  } else if (organisation_) {
    return Suite::Arreter;
  }
  etat_ = "chargement";
  conflits_ = 0;
  ++session_;
  enChargement_ = organisation;
  return Suite::Charger;
}

void Synchro::echecChargement(const std::string& organisation) {
  if (lire(kCleOrganisation) != organisation) {
    // The stores may hold another organisation's documents: they are not
    // shown. What was never sent is set aside first, as a successful load would.
    Documents locaux = documentsLocaux(espace_);
    if (registreAvecAffaire(locaux)) sauvegarder("donnees-locales", toutesLesDonnees(locaux));
    viderMagasins(espace_);
    viderOngletsEtImport();
  }
  etat_ = "hors_ligne";
}

bool Synchro::charger(long long session, const ReponseService& reponse) {
  if (session != session_ || !enChargement_) return false;
  std::string organisation = *enChargement_;
  enChargement_.reset();
  Documents locaux = documentsLocaux(espace_);
  auto enCache = lire(kCleOrganisation);
  Connus precedents;
  if (enCache == organisation) {
    if (auto texte = lire(kCleConnus)) precedents = connusDepuisJson(*texte);
  }
  // A document whose version is the one last exchanged, and which did not
  // change here since, is the very content held here: it is not read again.
  auto tenuIci = [&](const std::string& id, long long version) -> std::optional<Valeur> {
    auto avant = precedents.find(id);
    auto local = locaux.find(id);
    if (avant == precedents.end() || avant->second.version != version || local == locaux.end()) return std::nullopt;
    if (empreintes_.de(id, local->second, avant->second.empreinte.size()) != avant->second.empreinte)
      return std::nullopt;
    return local->second;
  };
  auto recus = lireDocuments(reponse, tenuIci);
  if (!recus) {
    echecChargement(organisation);
    return false;
  }
  curseur_ = recus->horodatage;
  DocumentsService service;
  for (auto& [id, doc] : recus->documents) service[id] = std::move(doc);
  bool luSansDroit = lectureSeule_ || lire(kCleLectureSeule) == organisation;
  Depart d =
      fusionnerAuDepart(service, locaux, enCache, organisation, std::move(precedents), empreintes_, !luSansDroit);

  if (d.viderOngletsEtImport) viderOngletsEtImport();
  for (const Sauvegarde& s : d.sauvegardes) sauvegarder(s.raison, s.contenu);
  appliquerDocuments(espace_, d.aAppliquer);
  // Rewritten only when they changed: they hold the text of every document.
  bool connusChanges = !d.connusInchanges;
  connus_ = std::move(d.connus);
  organisation_ = organisation;
  if (enCache != organisation) ecrire(kCleOrganisation, organisation);
  if (connusChanges) ecrireConnus();
  if (lectureSeule_) {
    ecrire(kCleLectureSeule, organisation);
  } else if (luSansDroit) {
    effacer(kCleLectureSeule);
  }
  etat_ = lectureSeule_ ? "lecture_seule" : "enregistre";
  return true;
}

// --- Sends ------------------------------------------------------------------------

bool Synchro::planifier() {
  if (!organisation_) return false;
  etat_ = "enregistrement";
  return true;
}

std::vector<Ecriture> Synchro::envoyer() {
  if (!organisation_) return {};
  if (lectureSeule_) {
    etat_ = "lecture_seule";
    return {};
  }
  Documents locaux = documentsLocaux(espace_);
  empreintes_.garderSeulement(locaux);
  std::vector<Ecriture> ecritures = ecrituresAFaire(locaux, connus_, empreintes_);
  if (ecritures.empty()) {
    etat_ = "enregistre";
    return {};
  }
  etat_ = "enregistrement";
  refus_.clear();
  envoi_.clear();
  for (const Ecriture& e : ecritures) envoi_[e.id] = e;
  envoiEnCours_ = true;
  horsLigne_ = false;
  sessionExpiree_ = false;
  return ecritures;
}

bool Synchro::repondre(const std::string& id, const ReponseService& reponse) {
  if (!envoiEnCours_) return false;
  auto it = envoi_.find(id);
  if (it == envoi_.end()) return true;
  Ecriture ecriture = std::move(it->second);
  envoi_.erase(it);

  if (!reponse.statut) {
    horsLigne_ = true;
    return false;
  }
  if (reponse.succes()) {
    // Without a readable version the write stays pending, as for any unexpected answer.
    if (auto version = versionDe(reponse.corps["version"])) {
      connus_[id] = Connu{*version, std::move(ecriture.empreinte)};
    }
    avancerCurseurApres(reponse.corps);
    return true;
  }
  if (*reponse.statut == 409) {
    // The service wins: the local content is set aside, the service's takes
    // its place in the stores of that type only.
    Documents locaux = documentsLocaux(espace_);
    auto local = locaux.find(id);
    sauvegarder("conflit " + id, local == locaux.end() ? Valeur() : local->second);
    const Valeur& doc = reponse.corps["document"];
    Valeur contenu = doc.estObjet() ? doc["contenu"] : Valeur();
    std::string e = empreinteDocument(contenu);
    connus_[id] = Connu{doc.estObjet() ? versionDe(doc["version"]).value_or(0) : 0, e};
    locaux[id] = contenu;
    std::set<std::string, std::less<>> types{std::string(typeEtCle(id).first)};
    appliquerDocuments(espace_, locaux, &types);
    empreintes_.retenir(id, contenu, std::move(e));
    ++conflits_;
    return true;
  }
  if (*reponse.statut == 401) {
    ecrireConnus();
    etat_ = "erreur";
    sessionExpiree_ = true;
    return false;
  }
  // Any other status: this document stays pending. A refusal is kept, so that
  // the state never says "saved" while the service turns the write down.
  if (*reponse.statut >= 400) {
    const Valeur& code = reponse.corps.estObjet() ? reponse.corps["code"] : Valeur();
    if (code.estTexte() && !code.texte().empty()) refus_ = std::string(code.texte());
    else refus_ = "statut_" + std::to_string(*reponse.statut);
  }
  return true;
}

void Synchro::terminerEnvoi(bool inattendu) {
  if (!envoiEnCours_) {
    if (inattendu && organisation_) etat_ = "hors_ligne";
    return;
  }
  envoiEnCours_ = false;
  envoi_.clear();
  if (sessionExpiree_) return;
  ecrireConnus();
  etat_ = horsLigne_ || inattendu ? "hors_ligne" : !refus_.empty() ? "refuse" : "enregistre";
}

// --- Pulls ------------------------------------------------------------------------

// A write's answer may tell its place in the service's sequence and the place
// before it. When the cursor is that earlier place, nothing else changed in
// between: the cursor moves past the write, and the next pull does not bring
// back the document just sent (a whole take-off, often). Anything else leaves
// the cursor alone, so that no change from elsewhere is ever skipped.
void Synchro::avancerCurseurApres(const Valeur& corps) {
  const Valeur& precedent = corps["precedent"];
  const Valeur& place = corps["horodatage"];
  if (curseur_ && precedent.estTexte() && place.estTexte() && precedent.texte() == *curseur_) {
    curseur_ = std::string(place.texte());
  }
}

std::optional<std::string> Synchro::cheminTirage() const {
  if (!organisation_) return std::nullopt;
  if (!curseur_) return "/documents";
  return "/documents?depuis=" + encoderUrl(*curseur_);
}

bool Synchro::recevoirTirage(long long session, const ReponseService& reponse) {
  if (session != session_ || !organisation_) return false;
  // Documents already known at that version (mostly the echo of our own
  // writes) are passed over below: their content is not even read.
  auto dejaConnu = [&](const std::string& id, long long version) -> std::optional<Valeur> {
    auto connu = connus_.find(id);
    if (connu != connus_.end() && version <= connu->second.version) return Valeur();
    return std::nullopt;
  };
  auto recus = lireDocuments(reponse, dejaConnu);
  if (!recus) {
    etat_ = "hors_ligne";
    return false;
  }
  if (recus->horodatage) curseur_ = recus->horodatage;

  Documents locaux = documentsLocaux(espace_);
  std::set<std::string, std::less<>> types;
  for (auto& [id, doc] : recus->documents) {
    auto connu = connus_.find(id);
    if (connu != connus_.end() && doc.version <= connu->second.version) continue;
    std::string e = empreinteDocument(doc.contenu);
    auto local = locaux.find(id);
    if (local != locaux.end()) {
      // A local change not confirmed yet (or a document made here that the
      // service never confirmed): the service's version wins. Receiving the
      // very content held here (the echo of a write still awaiting its
      // answer) loses nothing and is no conflict.
      const std::string& ici = empreintes_.de(id, local->second);
      bool changeIci = connu == connus_.end() || ici != connu->second.empreinte;
      if (changeIci && ici != e) {
        sauvegarder("conflit " + id, local->second);
        ++conflits_;
      }
    }
    empreintes_.retenir(id, doc.contenu, e);
    connus_[id] = Connu{doc.version, std::move(e)};
    locaux[id] = doc.contenu;
    types.emplace(typeEtCle(id).first);
  }
  if (!types.empty()) {
    appliquerDocuments(espace_, locaux, &types);
    ecrireConnus();
  }
  return etat_ == "hors_ligne";
}

// --- Stop -------------------------------------------------------------------------

void Synchro::arreter(bool vider) {
  ++session_;
  organisation_.reset();
  enChargement_.reset();
  curseur_.reset();
  envoi_.clear();
  envoiEnCours_ = false;
  if (vider) {
    lectureSeule_ = false;
    espace_.fixerLectureSeule(false);
    viderMagasins(espace_);
    viderOngletsEtImport();
    connus_.clear();
    effacer(kCleConnus);
    ecrire(kCleOrganisation, "aucune");
  }
  etat_ = "inactif";
}

}  // namespace ovrelia
