// The document sync's decisions (what to send, what a conflict replaces, what
// a pull takes, the state shown), asked of the workspace's engine. Each answer
// carries the published state. A service answer travels as it came: its bytes,
// when it came as bytes, beside the arguments.
import { appelerEspace, appelerEspaceAvecCorps } from './appel';
import type { EspaceDeTravail } from './espace';
import type { OperationEspace } from './operations';

export interface EtatSynchro {
  etat: 'inactif' | 'chargement' | 'enregistrement' | 'enregistre' | 'hors_ligne' | 'erreur' | 'lecture_seule' | 'refuse';
  conflits: number;
  /** The member's role edits nothing: every edit path is closed, in the engine and on screen. */
  lectureSeule: boolean;
  /** The service's code when it turned the last send down (quota_depasse…): the changes stay here. */
  refus?: string | null;
}

/** A service answer as the transport gives it. */
export type ReponseService = { statut: number; corps: unknown; octets?: Uint8Array } | { statut: 'reseau' };

export interface EcritureSynchro {
  id: string;
  chemin: string;
  corps: { version: number; contenu: unknown };
}

type Avec<T> = T & EtatSynchro;

function avecReponse<T>(espace: EspaceDeTravail, operation: OperationEspace, args: object, reponse: ReponseService): Avec<T> {
  if (reponse.statut === 'reseau' || !reponse.octets) return appelerEspace(espace, operation, { ...args, reponse });
  const enTete = { statut: reponse.statut, corpsJoint: true };
  return appelerEspaceAvecCorps(espace, operation, { ...args, reponse: enTete }, reponse.octets);
}

export function demarrerSynchro(
  espace: EspaceDeTravail,
  organisation: string,
  lectureSeule: boolean,
): Avec<{ suite: 'rien' | 'arreter' | 'charger'; chemin: string | null; session: number }> {
  return appelerEspace(espace, 'synchro.demarrer', { organisation, lectureSeule });
}
/** The whole workspace of the organisation, as the service answered it. */
export function chargerSynchro(espace: EspaceDeTravail, session: number, reponse: ReponseService): Avec<{ ok: boolean }> {
  return avecReponse(espace, 'synchro.charger', { session }, reponse);
}
export function planifierSynchro(espace: EspaceDeTravail): Avec<{ planifier: boolean }> {
  return appelerEspace(espace, 'synchro.planifier');
}
export function envoyerSynchro(espace: EspaceDeTravail): Avec<{ ecritures: EcritureSynchro[] }> {
  return appelerEspace(espace, 'synchro.envoyer');
}
/** The service's answer to one write; false stops the round. */
export function repondreSynchro(espace: EspaceDeTravail, id: string, reponse: ReponseService): Avec<{ continuer: boolean }> {
  return appelerEspace(espace, 'synchro.repondre', { id, reponse });
}
export function terminerEnvoiSynchro(espace: EspaceDeTravail, inattendu: boolean): Avec<object> {
  return appelerEspace(espace, 'synchro.terminerEnvoi', { inattendu });
}
export function tirerSynchro(espace: EspaceDeTravail): Avec<{ chemin: string | null; session: number }> {
  return appelerEspace(espace, 'synchro.tirer');
}
export function recevoirTirageSynchro(espace: EspaceDeTravail, session: number, reponse: ReponseService): Avec<{ planifier: boolean }> {
  return avecReponse(espace, 'synchro.recevoirTirage', { session }, reponse);
}
/** Stops syncing; `vider` also empties the workspace (sign-out). */
export function arreterSynchro(espace: EspaceDeTravail, vider: boolean): Avec<object> {
  return appelerEspace(espace, 'synchro.arreter', { vider });
}
