/*
 * Wraps one ContexteEspace for the page. The constructor subscribes to every listed store, so each
 * change calls the notification with that store's name. executer dispatches to the operations
 * registered with a workspace. appeler parses the arguments, answers metre.calcul from its cached
 * text, and wraps everything in repondre's envelope.
 */
#include "api/espace_api.hpp"

#include "api/arguments.hpp"
#include "api/registre_operations.hpp"
#include "api/reponse.hpp"
#include "workspace/magasins.hpp"

namespace ovrelia {

EspaceApi::EspaceApi(Ports ports, Notification notification)
    : contexte_(std::make_unique<ContexteEspace>(std::move(ports))), notification_(std::move(notification)) {
  for (const DescriptionMagasin& m : listeDesMagasins()) {
    std::string nom = m.nom;
    // The store name is copied into each subscription, so every callback reports its own store.
    contexte_->espace.magasin(nom).abonner([this, nom](const Valeur&, const Valeur&) {
      // With an empty notification, changes are simply not reported.
      if (notification_) notification_(nom);
    });
  }
}

Valeur EspaceApi::executer(const std::string& operation, const Valeur& args, const CorpsJoint& corpsJoint) {
  OperationEspace f = registreOperations().espace(operation);
  if (!f) throw ArgumentInvalide("operation.inconnue", {{"operation", operation}});
  return f(*contexte_, args, corpsJoint);
}

std::string EspaceApi::appeler(const std::string& operation, const std::string& argumentsJson,
                               const CorpsJoint& corpsJoint) {
  return repondre([&](std::string& out) {
    Valeur args = lireArguments(argumentsJson);
    if (operation == "metre.calcul") {
      // Large and asked for after every change: answered from its cached text.
      out += contexte_->calculDuMetre(texte(args, "affaire"));
      return;
    }
    executer(operation, args, corpsJoint).ecrireJson(out);
  });
}

}  // namespace ovrelia
