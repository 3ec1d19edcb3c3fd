// Test bench for the sync: machines (a storage, a workspace and its sync,
// restartable over the same storage) and a service in memory that numbers
// versions and answers like the real one.
#pragma once

#include "synchro/synchro.hpp"
#include "takeoff/metre.hpp"
#include "workspace/espace.hpp"
#include "workspace/stockage_memoire.hpp"

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ovrelia {
// Readable failures: values print as their JSON text.
inline void PrintTo(const Valeur& v, std::ostream* os) { *os << v.enJson(); }
}  // namespace ovrelia

namespace ovrelia::banc {

// The company record of a first start: one empty library, default and active, and nothing else.
inline bool estPremierDemarrage(const Valeur& etat) {
  const Valeur& ordre = etat["ordreBibliotheques"];
  if (ordre.elements().size() != 1) return false;
  const Valeur& b = etat["bibliotheques"][ordre.elements()[0].texte()];
  return etat["bibliothequeActive"] == ordre.elements()[0] && b["prix"].noms().empty() &&
         etat["ressources"].noms().empty() && etat["ouvrages"].noms().empty();
}

struct Machine {
  StockageMemoire stockage;
  long long ms = 0;
  int ids = 0;
  bool horlogeFigee = false;
  std::string nom;
  std::unique_ptr<Espace> espace;
  std::unique_ptr<Synchro> synchro;

  // Each machine's clock starts elsewhere, so that two machines never stamp the same change alike.
  explicit Machine(std::string n = "m") : ms(100000LL * (n[0] - 'a')), nom(std::move(n)) { redemarrer(); }

  Ports ports() {
    Ports p;
    p.stockage = &stockage;
    p.maintenant = [this] {
      char buf[32];
      long long t = horlogeFigee ? ms : ms++;
      std::snprintf(buf, sizeof buf, "2026-12-13T10:%02lld:%02lld.%03lldZ", (t / 60000) % 60, (t / 1000) % 60,
                    t % 1000);
      return std::string(buf);
    };
    p.nouvelId = [this] { return nom + "-" + std::to_string(++ids); };
    return p;
  }

  // The application closes and opens again: only the storage remains.
  void redemarrer() {
    synchro.reset();
    espace = std::make_unique<Espace>(ports());
    synchro = std::make_unique<Synchro>(*espace);
  }

  Espace& e() { return *espace; }
  Synchro& s() { return *synchro; }

  std::string creerAffaire(const std::string& nom) { return e().creerAffaire(Valeur::objet({{"nom", Valeur(nom)}})); }
  void ajouterLot(const std::string& affaire) {
    GenerateurId gen = ports().nouvelId;
    e().appliquer("metre", affaire, [gen](const Valeur& m) { return ovrelia::ajouterLot(m, std::nullopt, gen).metre; });
  }
  std::size_t nombreDeLots(const std::string& affaire) {
    return enfantsDe(e().document("metre", affaire), kRacine).size();
  }
  void fixerPrix(const std::string& affaire, const char* k) {
    e().appliquer("prix", affaire, [k](const Valeur& p) {
      return p.avec("k", Valeur::objet({{"global", Valeur(k)}}));
    });
  }
  std::string prix(const std::string& affaire) {
    return std::string(e().document("prix", affaire)["k"]["global"].texte());
  }

  std::vector<std::pair<std::string, Valeur>> sauvegardes() {
    std::vector<std::pair<std::string, Valeur>> out;
    for (const auto& [cle, v] : stockage.contenu()) {
      if (cle.starts_with(kPrefixeSauvegarde)) out.emplace_back(cle, Valeur::depuisJson(v));
    }
    return out;
  }
};

class Service {
 public:
  static ReponseService reponse(int statut, Valeur corps) { return {statut, std::move(corps), nullptr}; }

  struct Doc {
    long long version = 0;
    Valeur contenu;
    long long sequence = 0;
  };
  std::map<std::string, Doc> docs;
  long long sequence = 0;
  bool enPanne = false;
  int statutForce = 0;               // answer every request with this status
  std::string statutPour;            // ... or refuse only the PUT of this document
  int statutRefus = 500;             // with this status
  Valeur corpsRefus;                 // and this body
  std::vector<std::string> puts;     // identifiers written, in order
  std::vector<std::string> tirages;  // pulls: identifiers each one brought
  bool enTexte = true;               // GET answers as their text, as the page hands them over

  ReponseService get(const std::string& chemin) {
    if (enPanne) return {};
    if (statutForce) return reponse(statutForce, Valeur());
    long long depuis = 0;
    auto q = chemin.find("?depuis=");
    if (q != std::string::npos) depuis = std::stoll(chemin.substr(q + 8));
    std::vector<Valeur> liste;
    for (const auto& [id, d] : docs) {
      if (d.sequence <= depuis) continue;
      auto [type, cle] = typeEtCle(id);
      liste.push_back(Valeur::objet({{"type", Valeur(type)},
                                     {"cle", Valeur(cle)},
                                     {"version", Valeur::entier(d.version)},
                                     {"contenu", d.contenu}}));
    }
    std::string apportes;
    for (const Valeur& d : liste) apportes += (apportes.empty() ? "" : " ") + std::string(d["cle"].texte());
    if (q != std::string::npos) tirages.push_back(apportes);
    Valeur corps =
        Valeur::objet({{"horodatage", Valeur(std::to_string(sequence))}, {"documents", Valeur::tableau(liste)}});
    if (enTexte) return {200, Valeur(), std::make_shared<const std::string>(corps.enJson())};
    return reponse(200, corps);
  }

  ReponseService put(const std::string& id, long long version, const Valeur& contenu) {
    if (enPanne) return {};
    if (statutForce) return reponse(statutForce, Valeur());
    if (!statutPour.empty() && statutPour == id) return reponse(statutRefus, corpsRefus);
    puts.push_back(id);
    auto it = docs.find(id);
    long long actuelle = it == docs.end() ? 0 : it->second.version;
    if (version != actuelle) {
      Valeur doc = it == docs.end()
                       ? Valeur()
                       : Valeur::objet({{"version", Valeur::entier(actuelle)}, {"contenu", it->second.contenu}});
      return reponse(409, Valeur::objet({{"code", Valeur("conflit")}, {"document", doc}}));
    }
    docs[id] = Doc{actuelle + 1, contenu, ++sequence};
    return reponse(200, Valeur::objet({{"version", Valeur::entier(actuelle + 1)},
                                       {"horodatage", Valeur(std::to_string(sequence))},
                                       {"precedent", Valeur(std::to_string(sequence - 1))}}));
  }

  // What the page does, without the timers.
  bool demarrer(Machine& m, const std::string& organisation, bool lectureSeule = false) {
    Synchro::Suite suite = m.s().demarrer(organisation, lectureSeule);
    if (suite == Synchro::Suite::Arreter) {
      envoyer(m);
      m.s().arreter(false);
      suite = m.s().demarrer(organisation, lectureSeule);
    }
    if (suite != Synchro::Suite::Charger) return true;
    return m.s().charger(m.s().session(), get("/documents"));
  }

  void envoyer(Machine& m) {
    for (const Ecriture& e : m.s().envoyer()) {
      if (!m.s().repondre(e.id, put(e.id, e.version, e.contenu))) break;
    }
    m.s().terminerEnvoi(false);
  }

  bool tirer(Machine& m) {
    auto chemin = m.s().cheminTirage();
    if (!chemin) return false;
    return m.s().recevoirTirage(m.s().session(), get(*chemin));
  }

  // The writes a send would make, by identifier, without sending them.
  static std::vector<std::string> ecrituresDe(Machine& m) {
    std::vector<std::string> ids;
    for (const Ecriture& e : m.s().envoyer()) ids.push_back(e.id + (e.contenu.estNull() ? " (supprime)" : ""));
    m.s().terminerEnvoi(false);
    return ids;
  }
};

}  // namespace ovrelia::banc
