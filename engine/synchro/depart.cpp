#include "synchro/depart.hpp"

#include "synchro/empreinte.hpp"

namespace ovrelia {

Valeur toutesLesDonnees(const Documents& locaux) {
  std::vector<Membre> membres(locaux.begin(), locaux.end());
  return Valeur::objet(std::move(membres));
}

bool registreAvecAffaire(const Documents& locaux) {
  auto it = locaux.lower_bound("affaire|");
  return it != locaux.end() && it->first.starts_with("affaire|");
}

Depart fusionnerAuDepart(const DocumentsService& service, const Documents& locaux,
                         const std::optional<std::string>& organisationEnCache, std::string_view organisation,
                         Connus precedents, Empreintes& empreintes, bool garderLesChangements) {
  Depart d;
  bool memeOrganisation = organisationEnCache && *organisationEnCache == organisation;
  d.connusInchanges = memeOrganisation && service.size() == precedents.size();
  for (const auto& [id, doc] : service) {
    d.aAppliquer[id] = doc.contenu;
    // A version known from the last exchange has the fingerprint recorded for
    // it: no need to serialise the whole workspace again at each start.
    auto avant = memeOrganisation ? precedents.find(id) : precedents.end();
    bool dejaConnue = avant != precedents.end() && avant->second.version == doc.version;
    d.connusInchanges = d.connusInchanges && dejaConnue;
    d.connus[id] = Connu{doc.version, dejaConnue ? std::move(avant->second.empreinte) : empreinteDocument(doc.contenu)};
  }
  // The previous fingerprint of a document: moved into d.connus when its version did not change.
  auto empreinteAvant = [&d](const std::string& id, const Connu& avant) -> const std::string& {
    auto c = d.connus.find(id);
    return c != d.connus.end() && c->second.version == avant.version ? c->second.empreinte : avant.empreinte;
  };

  if (memeOrganisation) {
    // The stores hold this organisation's documents: keep what changed here
    // since the last exchange, unless the service moved on meanwhile.
    for (const auto& [id, contenu] : locaux) {
      auto avant = precedents.find(id);
      auto chezService = service.find(id);
      bool change = avant != precedents.end() ? empreintes.de(id, contenu) != empreinteAvant(id, avant->second)
                                              : chezService == service.end();
      long long versionService = chezService == service.end() ? 0 : chezService->second.version;
      auto empreinteService = [&d](const std::string& cle) {
        auto c = d.connus.find(cle);
        return c == d.connus.end() ? std::string("null") : c->second.empreinte;
      };
      long long versionBase = avant == precedents.end() ? 0 : avant->second.version;
      if (!change) {
        if (avant == precedents.end()) {
          // Never confirmed by the service, which now has another content
          // (made elsewhere meanwhile): the service's wins, the local one is kept aside.
          if (empreintes.de(id, contenu) != empreinteService(id)) d.sauvegardes.push_back({"conflit " + id, contenu});
        } else if (chezService != service.end() && versionService == versionBase) {
          d.aAppliquer[id] = contenu;  // the same content: the stores keep their values as they are
        }
        continue;
      }
      if (!garderLesChangements) {
        if (empreintes.de(id, contenu) != empreinteService(id))
          d.sauvegardes.push_back({"lecture-seule " + id, contenu});
        continue;
      }
      if (versionService == versionBase) {
        d.aAppliquer[id] = contenu;  // sent by the first send
      } else if (empreintes.de(id, contenu) != empreinteService(id)) {
        d.sauvegardes.push_back({"conflit " + id, contenu});
      }
    }
    return d;
  }

  d.viderOngletsEtImport = organisationEnCache.has_value();
  if (!organisationEnCache && service.empty() && registreAvecAffaire(locaux)) {
    // First sign-in on this machine into an empty organisation: the local workspace becomes its own.
    d.aAppliquer = locaux;
  } else if (registreAvecAffaire(locaux)) {
    d.sauvegardes.push_back({"donnees-locales", toutesLesDonnees(locaux)});
  }
  return d;
}

}  // namespace ovrelia
