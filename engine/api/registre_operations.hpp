// Every JSON operation of the engine, by name: the stateless ones (api/appel.hpp)
// and the workspace ones (api/espace_api.hpp). Each subsystem registers its own
// in its operations_*.cpp file.
#pragma once

#include "api/contexte.hpp"
#include "core/valeur.hpp"

#include <string>
#include <unordered_map>
#include <vector>

namespace ovrelia {

using OperationSansEtat = Valeur (*)(const Valeur& args);
using OperationEspace = Valeur (*)(ContexteEspace& c, const Valeur& args, const CorpsJoint& joint);

class RegistreOperations {
 public:
  void ajouter(const char* nom, OperationSansEtat f);
  void ajouter(const char* nom, OperationEspace f);

  OperationSansEtat sansEtat(const std::string& nom) const;  // null when unknown
  OperationEspace espace(const std::string& nom) const;      // null when unknown
  // Every name, stateless and workspace, sorted, each once.
  std::vector<std::string> noms() const;

 private:
  std::unordered_map<std::string, OperationSansEtat> sansEtat_;
  std::unordered_map<std::string, OperationEspace> espace_;
};

const RegistreOperations& registreOperations();

void enregistrerCalcul(RegistreOperations& r);
void enregistrerCatalogue(RegistreOperations& r);
void enregistrerDocuments(RegistreOperations& r);
void enregistrerEspace(RegistreOperations& r);
void enregistrerIfc(RegistreOperations& r);
void enregistrerExecution(RegistreOperations& r);
void enregistrerImports(RegistreOperations& r);
void enregistrerMetre(RegistreOperations& r);
void enregistrerOffre(RegistreOperations& r);
void enregistrerPlans(RegistreOperations& r);
void enregistrerPrix(RegistreOperations& r);
void enregistrerRessources(RegistreOperations& r);
void enregistrerSynchro(RegistreOperations& r);
void enregistrerTarifs(RegistreOperations& r);

}  // namespace ovrelia
