// The AI composition of an ouvrage: the request (designation, unit, the
// user's precisions, the catalogue without prices), then the review of each
// proposed line before it is added to the ouvrage.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import { appliquerRessources, listeRessources, ouvrageEvalue } from '../../engine/pricing';
import {
  ErreurService,
  langueDemande,
  ligneApplicable,
  nombreSaisi,
  proposerComposition,
  type CompositionProposee,
  type LigneProposee,
} from './service-composition';
import './composition-ia.css';

const CODES_COMPOSITION = ['ia_indisponible', 'demande_invalide'];
const CODES_IMPORT = ['reseau', 'non_connecte', 'occupe', 'ia_refus', 'ia_tronquee', 'ia_definitive', 'ia_reessayer'];

export function DialogueCompositionIA({ ouvrageId, fermer }: { ouvrageId: string; fermer: () => void }) {
  const { t, i18n } = useTranslation();
  const { espace, service } = useApplication();
  const ouvrage = ouvrageEvalue(espace, ouvrageId);
  const ressources = listeRessources(espace);
  const [precisions, setPrecisions] = useState('');
  const [attente, setAttente] = useState(false);
  const [erreur, setErreur] = useState<string | null>(null);
  const [proposition, setProposition] = useState<CompositionProposee | null>(null);
  const [lignes, setLignes] = useState<LigneProposee[]>([]);
  const [retenues, setRetenues] = useState<boolean[]>([]);
  if (!ouvrage) return null;
  const propres = ouvrage.lignes.filter((l) => !l.ligne.equipe).length;
  const parId = new Map(ressources.map((r) => [r.id, r]));

  const proposer = async () => {
    setErreur(null);
    setAttente(true);
    try {
      const p = await proposerComposition(service, {
        designation: ouvrage.designation,
        unite: ouvrage.unite,
        precisions,
        langue: langueDemande(i18n.language),
        ressources: ressources.map((r) => ({ id: r.id, code: r.code, designation: r.designation, nature: r.nature, unite: r.unite })),
      });
      setProposition(p);
      setLignes(p.lignes);
      setRetenues(p.lignes.map((l) => l.alertes.length === 0));
    } catch (e) {
      const code = e instanceof ErreurService ? e.code : 'interne';
      setErreur(
        CODES_COMPOSITION.includes(code)
          ? t(`ressources.compositionIa.erreurs.${code}`)
          : t(`imports.ia.erreurs.${CODES_IMPORT.includes(code) ? code : 'interne'}`),
      );
    } finally {
      setAttente(false);
    }
  };

  const applicables = lignes.filter((l, i) => ligneApplicable(l, retenues[i]));
  const appliquer = (mode: 'ajouter' | 'remplacer') => {
    appliquerRessources(espace, {
      operation: 'integrerComposition',
      arguments: {
        ouvrage: ouvrageId,
        mode,
        lignes: applicables.map((l) => ({
          ressourceId: l.ressourceId,
          nouvelle: l.ressourceId ? null : l.nouvelle,
          quantite: nombreSaisi(l.quantite),
          perte: nombreSaisi(l.perte) || '0',
        })),
      },
    });
    fermer();
  };
  const changer = (i: number, champs: Partial<LigneProposee>) => setLignes(lignes.map((l, j) => (j === i ? { ...l, ...champs } : l)));

  return (
    <div className="fond-modal" role="presentation" onMouseDown={(e) => e.target === e.currentTarget && fermer()}>
      <div className="dialogue dialogue-composition-ia" role="dialog" aria-modal="true" aria-labelledby="composition-ia-titre">
        <h2 id="composition-ia-titre">{t('ressources.compositionIa.titre')}</h2>
        <p className="sous-titre">{[ouvrage.code, ouvrage.designation, ouvrage.unite].filter(Boolean).join(' · ')}</p>
        {!proposition ? (
          <>
            {(!ouvrage.designation || !ouvrage.unite) && <p className="avertissement">{t('ressources.compositionIa.incomplet')}</p>}
            <label className="champ-precisions">
              <span>{t('ressources.compositionIa.precisions')}</span>
              <textarea
                value={precisions}
                placeholder={t('ressources.compositionIa.indicePrecisions')}
                maxLength={1000}
                onChange={(e) => setPrecisions(e.target.value)}
              />
            </label>
            <p className="indice">{t('ressources.compositionIa.envoye', { count: ressources.length })}</p>
            {attente && (
              <p role="status" aria-live="polite">
                {t('ressources.compositionIa.attente')}
              </p>
            )}
            {erreur && (
              <p className="erreur" role="alert">
                {erreur}
              </p>
            )}
            <div className="boutons">
              <button type="button" onClick={fermer}>
                {t('ressources.compositionIa.annuler')}
              </button>
              <button type="button" className="bouton-principal" disabled={!ouvrage.designation || attente} onClick={() => void proposer()}>
                {t('ressources.compositionIa.proposer')}
              </button>
            </div>
          </>
        ) : (
          <>
            <p>{t('ressources.compositionIa.proposePar', { modele: proposition.modele })}</p>
            {proposition.hypotheses.length > 0 && (
              <div className="hypotheses">
                <strong>{t('ressources.compositionIa.hypotheses')}</strong>
                <ul>
                  {proposition.hypotheses.map((h, i) => (
                    <li key={i}>{h}</li>
                  ))}
                </ul>
              </div>
            )}
            <div className="table-tarif">
              <table>
                <thead>
                  <tr>
                    <th aria-label={t('ressources.compositionIa.colonnes.retenir')} />
                    <th>{t('ressources.compositionIa.colonnes.ressource')}</th>
                    <th>{t('ressources.compositionIa.colonnes.alertes')}</th>
                    <th>{t('ressources.compositionIa.colonnes.nature')}</th>
                    <th>{t('ressources.compositionIa.colonnes.quantite')}</th>
                    <th>{t('ressources.compositionIa.colonnes.unite')}</th>
                    <th>{t('ressources.compositionIa.colonnes.perte')}</th>
                    <th>{t('ressources.compositionIa.colonnes.justification')}</th>
                  </tr>
                </thead>
                <tbody>
                  {lignes.map((l, i) => {
                    const r = l.ressourceId ? parId.get(l.ressourceId) : undefined;
                    const nom = r ? `${r.designation} (${r.code})` : l.nouvelle ? l.nouvelle.designation : '—';
                    return (
                      <tr key={i}>
                        <td>
                          <input
                            type="checkbox"
                            aria-label={nom}
                            checked={retenues[i]}
                            onChange={(e) => setRetenues(retenues.map((x, j) => (j === i ? e.target.checked : x)))}
                          />
                        </td>
                        <td>
                          {nom}
                          {!r && l.nouvelle && <span className="indice"> · {t('ressources.compositionIa.nouvelle')}</span>}
                        </td>
                        <td>{l.alertes.map((a) => t(`ressources.compositionIa.alertes.${a}`)).join(' · ')}</td>
                        <td>{t(`ressources.tarif.natures.${r?.nature ?? l.nouvelle?.nature ?? 'materiau'}`)}</td>
                        <td>
                          <input
                            dir="ltr"
                            inputMode="decimal"
                            value={l.quantite}
                            aria-label={t('ressources.compositionIa.colonnes.quantite')}
                            onChange={(e) => changer(i, { quantite: e.target.value })}
                          />
                        </td>
                        <td>{r?.unite ?? l.nouvelle?.unite ?? ''}</td>
                        <td>
                          <input
                            dir="ltr"
                            inputMode="decimal"
                            value={l.perte}
                            aria-label={t('ressources.compositionIa.colonnes.perte')}
                            onChange={(e) => changer(i, { perte: e.target.value })}
                          />
                        </td>
                        <td>{l.justification}</td>
                      </tr>
                    );
                  })}
                </tbody>
              </table>
            </div>
            <p className="indice">{t('ressources.compositionIa.aVerifier')}</p>
            <div className="boutons">
              <button type="button" onClick={() => setProposition(null)}>
                {t('ressources.compositionIa.relancer')}
              </button>
              {propres > 0 && (
                <button type="button" disabled={applicables.length === 0} onClick={() => appliquer('ajouter')}>
                  {t('ressources.compositionIa.ajouterSuite')}
                </button>
              )}
              <button type="button" className="bouton-principal" disabled={applicables.length === 0} onClick={() => appliquer('remplacer')}>
                {propres > 0
                  ? t('ressources.compositionIa.remplacer', { count: applicables.length })
                  : t('ressources.compositionIa.ajouter', { count: applicables.length })}
              </button>
            </div>
          </>
        )}
      </div>
    </div>
  );
}
