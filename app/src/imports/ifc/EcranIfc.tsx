// The building model screen of the import dialog: the worker's progress, then
// the proposed postes grouped by lot with their quantities, sources and
// alerts, ticks, the mode, and the merge (one undo step of the take-off, then
// the suggested ouvrages linked in one step of the prices).
import { Fragment, lazy, Suspense, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import { fusionnerIfc, type PosteIfc, type PropositionIfc, type TextesIfc } from '../../engine/ifc';
import type { ModeImport } from '../../engine/imports';
import { appliquerPrix, suggestionsOuvrages } from '../../engine/pricing';
import { formaterDecimal } from '../../format/nombres';
import { texteDErreur } from '../../i18n/formuler';
import { ChoixMode } from '../ChoixMode';
import type { CodeErreurIfc, MessageIfc } from './messages';
import './ifc.css';

// three.js comes only with the view.
const Vue3dIfc = lazy(() => import('./Vue3dIfc'));

export interface ProprietesEcranIfc {
  affaireId: string;
  fichier: { nom: string; octets: Uint8Array };
  metreNonVide: boolean;
  precedent: () => void;
  fermer: () => void;
}

type Etat =
  | { etat: 'lecture' | 'geometrie' }
  | { etat: 'revue'; proposition: PropositionIfc; geometrie: 'ok' | 'echec' }
  | { etat: 'erreur'; code: CodeErreurIfc | 'vide' };

export function EcranIfc({ affaireId, fichier, metreNonVide, precedent, fermer }: ProprietesEcranIfc) {
  const { t, i18n } = useTranslation();
  const langue = i18n.language;
  const { espace } = useApplication();
  const [etat, setEtat] = useState<Etat>({ etat: 'lecture' });
  const [retenus, setRetenus] = useState<Set<string>>(new Set());
  const [ouverts, setOuverts] = useState<Set<string>>(new Set());
  const [mode, setMode] = useState<ModeImport>(metreNonVide ? 'ajouter' : 'remplacer');
  const [erreur, setErreur] = useState<string | null>(null);
  const [vue3d, setVue3d] = useState(false);
  const [selection, setSelection] = useState<string | null>(null);

  const textes = useMemo(() => t('ifc', { returnObjects: true }) as unknown as TextesIfc, [t]);

  useEffect(() => {
    const worker = new Worker(new URL('./lecteur-ifc.worker.ts', import.meta.url), { type: 'module' });
    worker.onmessage = (e: MessageEvent<MessageIfc>) => {
      const m = e.data;
      if (m.type === 'etape') setEtat({ etat: m.etape });
      else if (m.type === 'erreur') setEtat({ etat: 'erreur', code: m.code });
      else if (m.proposition.postes.length === 0) setEtat({ etat: 'erreur', code: 'vide' });
      else {
        setRetenus(new Set(m.proposition.postes.filter((p) => p.retenuParDefaut).map((p) => p.cle)));
        setEtat({ etat: 'revue', proposition: m.proposition, geometrie: m.geometrie });
      }
    };
    worker.onerror = () => setEtat({ etat: 'erreur', code: 'illisible' });
    worker.postMessage({ octets: fichier.octets, textes });
    return () => worker.terminate();
  }, [fichier, textes]);

  const proposition = etat.etat === 'revue' ? etat.proposition : null;
  // The suggested ouvrage of each poste, among the company's.
  const suggestions = useMemo(() => {
    const s = new Map<string, { id: string; designation: string }>();
    for (const p of proposition?.postes ?? []) {
      const meilleur = suggestionsOuvrages(espace, p.designation, p.unite)[0];
      if (meilleur) s.set(p.cle, { id: meilleur.id, designation: meilleur.designation });
    }
    return s;
  }, [proposition, espace]);
  const surlignes = useMemo(
    () => new Set(proposition?.postes.find((x) => x.cle === selection)?.lignes.map((l) => l.globalId) ?? []),
    [proposition, selection],
  );

  if (etat.etat === 'lecture' || etat.etat === 'geometrie') {
    return (
      <div className="ecran-ifc" aria-busy="true">
        <p className="progression-ifc" role="status">
          <span className="roue" aria-hidden /> {t(`ifc.etapes.${etat.etat}`)} <span className="nom-fichier">{fichier.nom}</span>
        </p>
        <div className="boutons">
          <button type="button" onClick={fermer}>
            {t('imports.annuler')}
          </button>
        </div>
      </div>
    );
  }
  if (etat.etat === 'erreur') {
    return (
      <div className="ecran-ifc">
        <p className="erreur" role="alert">
          {t(`ifc.erreurs.${etat.code}`)}
        </p>
        <div className="boutons">
          <button type="button" onClick={fermer}>
            {t('imports.annuler')}
          </button>
          <button type="button" onClick={precedent}>
            {t('imports.precedent')}
          </button>
        </div>
      </div>
    );
  }

  if (etat.etat !== 'revue') return null;
  const p = etat.proposition;
  const nombre = (x: string | null) => (x === null ? '—' : formaterDecimal(x, langue, 3));
  const alertesRetenues = p.postes.filter((x) => retenus.has(x.cle) && x.alertes.some((a) => a !== 'quantite_geometrie')).length;
  const basculer = (cles: string[], oui: boolean) => {
    const s = new Set(retenus);
    for (const c of cles) {
      if (oui) s.add(c);
      else s.delete(c);
    }
    setRetenus(s);
  };
  const importer = () => {
    try {
      const r = fusionnerIfc(espace, affaireId, p, [...retenus], metreNonVide ? mode : 'remplacer', textes);
      if (!r.applique) return;
      const liens = Object.entries(r.postes).flatMap(([cle, poste]) => {
        const o = suggestions.get(cle);
        return o ? [{ poste, ouvrage: o.id }] : [];
      });
      if (liens.length > 0) appliquerPrix(espace, affaireId, { operation: 'lierOuvrages', arguments: { liens } });
      fermer();
    } catch (e) {
      setErreur(texteDErreur(t, e));
    }
  };
  const lots = p.postes.reduce<{ lot: string; postes: PosteIfc[] }[]>((groupes, x) => {
    const dernier = groupes[groupes.length - 1];
    if (dernier && dernier.lot === x.lot) dernier.postes.push(x);
    else groupes.push({ lot: x.lot, postes: [x] });
    return groupes;
  }, []);

  return (
    <div className="ecran-ifc">
      <h3 dir="auto">{p.projet || fichier.nom}</h3>
      <p className="resume-ifc">
        {t('ifc.resume', { schema: p.schema, niveaux: p.etages.length, elements: p.elementsLus, postes: p.postes.length })}
        {(p.elementsDecomposes > 0 || p.elementsReperes > 0) && (
          <span className="indice"> · {t('ifc.exclus', { decomposes: p.elementsDecomposes, reperes: p.elementsReperes })}</span>
        )}
      </p>
      <p className="indice">{t('ifc.aide')}</p>
      {etat.geometrie === 'echec' && (
        <p className="avertissement" role="status">
          {t('ifc.geometrieEchec')}
        </p>
      )}
      {alertesRetenues > 0 && <p className="avertissement">{t('ifc.alertesRetenues', { count: alertesRetenues })}</p>}
      <div className="actions-ifc">
        <button type="button" aria-pressed={vue3d} onClick={() => setVue3d(!vue3d)}>
          {t(vue3d ? 'ifc.vue3d.masquer' : 'ifc.vue3d.afficher')}
        </button>
        {vue3d && <span className="indice">{t('ifc.vue3d.aide')}</span>}
      </div>
      {vue3d && (
        <Suspense fallback={<p className="indice">{t('ifc.vue3d.chargement')}</p>}>
          <Vue3dIfc octets={fichier.octets} surlignes={surlignes} />
        </Suspense>
      )}
      <div className="table-ifc">
        <table>
          <thead>
            <tr>
              <th>{t('ifc.colonnes.retenir')}</th>
              <th>{t('ifc.colonnes.designation')}</th>
              <th>{t('ifc.colonnes.unite')}</th>
              <th>{t('ifc.colonnes.quantite')}</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {lots.map(({ lot, postes }) => {
              const cles = postes.map((x) => x.cle);
              const tous = cles.every((c) => retenus.has(c));
              return (
                <Fragment key={lot}>
                  <tr className="rangee-lot">
                    <td>
                      <input
                        type="checkbox"
                        aria-label={t(`ifc.lots.${lot}`)}
                        checked={tous}
                        onChange={(e) => basculer(cles, e.target.checked)}
                      />
                    </td>
                    <td colSpan={4}>{t(`ifc.lots.${lot}`)}</td>
                  </tr>
                  {postes.map((x) => {
                    const ouvert = ouverts.has(x.cle);
                    const suggestion = suggestions.get(x.cle);
                    return (
                      <Fragment key={x.cle}>
                        <tr
                          className={`poste-ifc ${retenus.has(x.cle) ? '' : 'non-retenue'} ${selection === x.cle ? 'selectionne' : ''}`}
                          data-cle={x.cle}
                          aria-selected={selection === x.cle}
                          onClick={() => setSelection(x.cle)}
                        >
                          <td>
                            <input
                              type="checkbox"
                              aria-label={x.designation}
                              checked={retenus.has(x.cle)}
                              onChange={(e) => basculer([x.cle], e.target.checked)}
                            />
                          </td>
                          <td>
                            <div dir="auto">{x.designation}</div>
                            {x.materiauLu && (
                              <div className="indice" dir="auto">
                                {t('ifc.materiauLu', { materiau: x.materiauLu })}
                              </div>
                            )}
                            {x.alertes.map((a) => (
                              <div key={a} className={`alerte-ifc ${a}`}>
                                {t(`ifc.alertes.${a}`)}
                              </div>
                            ))}
                            {suggestion && (
                              <div className="indice" dir="auto">
                                {t('ifc.ouvragePropose', { ouvrage: suggestion.designation })}
                              </div>
                            )}
                          </td>
                          <td>{x.unite}</td>
                          <td className="nombre">{x.alertes.includes('sans_quantite') ? '—' : nombre(x.quantite)}</td>
                          <td>
                            <button
                              type="button"
                              className="bouton-lien"
                              aria-expanded={ouvert}
                              onClick={() => {
                                const s = new Set(ouverts);
                                if (ouvert) s.delete(x.cle);
                                else s.add(x.cle);
                                setOuverts(s);
                              }}
                            >
                              {t('ifc.elements', { count: x.lignes.length })}
                            </button>
                          </td>
                        </tr>
                        {ouvert &&
                          x.lignes.map((l) => (
                            <tr key={l.globalId} className="ligne-ifc">
                              <td />
                              <td dir="auto">
                                {l.designation}
                                {l.etage && p.etages.length > 1 && <span className="indice"> · {l.etage}</span>}
                                {l.geometrie && (
                                  <span className="marque-geometrie" title={l.calcul ? t(`ifc.calcul.${l.calcul}`) : undefined}>
                                    {t('ifc.geometrie')}
                                    {l.calcul ? ` (${t(`ifc.calcul.${l.calcul}`)})` : ''}
                                  </span>
                                )}
                              </td>
                              <td />
                              <td className="nombre">{nombre(l.quantite)}</td>
                              <td className="identifiant-ifc" dir="ltr">
                                {l.globalId}
                              </td>
                            </tr>
                          ))}
                      </Fragment>
                    );
                  })}
                </Fragment>
              );
            })}
          </tbody>
        </table>
      </div>
      {metreNonVide && <ChoixMode mode={mode} changer={setMode} />}
      {erreur && (
        <p className="erreur" role="alert">
          {erreur}
        </p>
      )}
      <div className="boutons">
        <button type="button" onClick={fermer}>
          {t('imports.annuler')}
        </button>
        <button type="button" onClick={precedent}>
          {t('imports.precedent')}
        </button>
        <button type="button" className="bouton-principal" disabled={retenus.size === 0} onClick={importer}>
          {t('imports.importer')}
        </button>
      </div>
    </div>
  );
}
