// Every engine operation the page uses, in one table: the facade can only
// call a name listed here (the types below), and a test checks each against
// the engine, so that a renamed operation fails the unit tests.

export const OPERATIONS = {
  /** Stateless operations of the loaded module (calculation core, units, take-off maths, words). */
  moteur: [
    // core
    'decimalStrict',
    'nombreSaisi',
    'arrondirDecimales',
    'arrondirAuPas',
    'pourcentage',
    'ecartPourcent',
    'evaluerFormule',
    'vecteurDecimal',
    'messages.liste',
    // takeoff
    'normaliserUnite',
    'dimensionsDeUnite',
    'tableDesUnites',
    'quantiteLigne',
    'quantitePoste',
    'calculerMetre',
    'dimensionsDeLigne',
    // documents
    'enLettres',
    'montantEnLettres',
  ],
  /** Operations of a workspace (the stores, their histories, the sync). */
  espace: [
    // workspace
    'etat',
    'document',
    'historique',
    'purger',
    'magasin.fusionner',
    'annuler',
    'retablir',
    'affaires.creer',
    'affaires.verifier',
    'affaires.modifier',
    'affaires.changerStatut',
    'affaires.supprimer',
    'affaires.liste',
    'affaires.creerReglee',
    'parametres.modifier',
    'parametres.changerPays',
    'onglets.remplacer',
    'pays.liste',
    'pays.pack',
    // takeoff
    'metre.calcul',
    'metres.racines',
    'metre.nombreDePostes',
    'metre.appliquer',
    'metre.initialiserModele',
    'metre.vue.etat',
    'metre.vue.rangees',
    'metre.vue.noeud',
    'metre.vue.unites',
    'catalogue.modeles',
    'modeles.enregistrer',
    'modeles.supprimer',
    'modeles.compter',
    // pricing
    'prix.vue',
    'prix.dqe',
    'prix.totaux',
    'prix.diagnostics',
    'prix.poste',
    'prix.operation',
    'prix.figer',
    'prix.liberer',
    'prix.demo',
    'prix.prixVente',
    'prix.beneficePourK',
    'prix.moyens',
    'prix.ouvragesProches',
    'ressources.appliquer',
    'ressources.bibliothequesProposees',
    'parametres.heuresParJour',
    // documents
    'documents.classeur',
    // imports
    'import.analyser',
    'import.assembler',
    'import.fusionner',
    'import.manuel.lire',
    'import.manuel.classer',
    'import.manuel.fusionner',
    // synchro
    'synchro.demarrer',
    'synchro.charger',
    'synchro.planifier',
    'synchro.envoyer',
    'synchro.repondre',
    'synchro.terminerEnvoi',
    'synchro.tirer',
    'synchro.recevoirTirage',
    'synchro.arreter',
  ],
} as const;

export type OperationMoteur = (typeof OPERATIONS.moteur)[number];
export type OperationEspace = (typeof OPERATIONS.espace)[number];
