/*
 * Keeps the table of named JSON operations as two maps of function pointers, one for stateless
 * operations and one for workspace operations, and looks entries up by name. On the first call,
 * registreOperations has each subsystem's registration function add its entries to one local
 * registry. Every later call returns that same read-only instance. A name added twice to the same
 * map throws while the table is being built.
 */
#include "api/registre_operations.hpp"

#include <algorithm>
#include <stdexcept>

namespace ovrelia {

void RegistreOperations::ajouter(const char* nom, OperationSansEtat f) {
  // emplace keeps the existing entry and reports false on a clash, so a duplicate is caught here
  // instead of being lost; one name can still sit once in each map.
  if (!sansEtat_.emplace(nom, f).second) throw std::logic_error(std::string("opération en double : ") + nom);
}

void RegistreOperations::ajouter(const char* nom, OperationEspace f) {
  if (!espace_.emplace(nom, f).second) throw std::logic_error(std::string("opération en double : ") + nom);
}

OperationSansEtat RegistreOperations::sansEtat(const std::string& nom) const {
  auto it = sansEtat_.find(nom);
  return it == sansEtat_.end() ? nullptr : it->second;
}

OperationEspace RegistreOperations::espace(const std::string& nom) const {
  auto it = espace_.find(nom);
  return it == espace_.end() ? nullptr : it->second;
}

std::vector<std::string> RegistreOperations::noms() const {
  std::vector<std::string> out;
  for (const auto& [nom, f] : sansEtat_) out.push_back(nom);
  for (const auto& [nom, f] : espace_) out.push_back(nom);
  std::sort(out.begin(), out.end());
  // A name held both as stateless and as workspace would otherwise be listed twice; sorting first
  // puts the copies side by side, and unique then keeps one.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

const RegistreOperations& registreOperations() {
  // Function-local static: built once on first use, with initialization the language makes
  // thread-safe; if a registration throws, it stays unbuilt and the next call tries again.
  static const RegistreOperations registre = [] {
    RegistreOperations r;
    enregistrerCalcul(r);
    enregistrerCatalogue(r);
    enregistrerDocuments(r);
    enregistrerEspace(r);
    enregistrerIfc(r);
    enregistrerExecution(r);
    enregistrerImports(r);
    enregistrerPlans(r);
    enregistrerMetre(r);
    enregistrerOffre(r);
    enregistrerPrix(r);
    enregistrerRessources(r);
    enregistrerSynchro(r);
    enregistrerTarifs(r);
    return r;
  }();
  return registre;
}

}  // namespace ovrelia
