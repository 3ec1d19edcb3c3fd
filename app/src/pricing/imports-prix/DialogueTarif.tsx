// The supplier price list of a library: the file, the comparison the engine
// makes with the library's prices (tabs, ticks, alerts), and the ticked rows
// applied in one undo step of the resources.
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import { appliquerTarif, comparerTarif, type ColonnesTarif, type ComparaisonTarif, type LigneComparee } from '../../engine/imports';
import { listeRessources } from '../../engine/pricing';
import { formaterDecimal } from '../../format/nombres';
import './imports-prix.css';

const SEUIL = 20;
const NATURES = ['materiau', 'main_oeuvre', 'materiel', 'sous_traitance'] as const;
type Onglet = 'tout' | 'verifier' | 'hausses' | 'baisses' | 'nouveaux';
const ONGLETS: Onglet[] = ['tout', 'verifier', 'hausses', 'baisses', 'nouveaux'];

function dansOnglet(o: Onglet, l: LigneComparee): boolean {
  if (o === 'tout') return l.statut !== 'inchange';
  if (o === 'verifier') return l.alerte;
  if (o === 'hausses') return l.statut === 'hausse';
  if (o === 'baisses') return l.statut === 'baisse';
  return l.statut === 'nouvelle' || l.statut === 'sans_prix';
}

function lettre(i: number): string {
  let s = '';
  for (let n = i + 1; n > 0; n = Math.floor((n - 1) / 26)) s = String.fromCharCode(65 + ((n - 1) % 26)) + s;
  return s;
}

const cleLigne = (l: LigneComparee) => String(l.ligne.source);

export function DialogueTarif(p: { cible: { bibliotheque: string } | { affaire: string }; fermer: (applique: boolean) => void }) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const langue = i18n.language;
  const [fichier, setFichier] = useState<{ nom: string; octets: Uint8Array } | null>(null);
  const [comparaison, setComparaison] = useState<ComparaisonTarif | null>(null);
  const [retenues, setRetenues] = useState<Set<string>>(new Set());
  const [onglet, setOnglet] = useState<Onglet>('tout');
  const [nature, setNature] = useState<(typeof NATURES)[number]>('materiau');
  const [erreur, setErreur] = useState<string | null>(null);
  const [nomBibliotheque, setNomBibliotheque] = useState<string>('');

  const comparer = (octets: Uint8Array, choix: { feuille?: number; colonnes?: ColonnesTarif } = {}) => {
    try {
      const c = comparerTarif(espace, octets, p.cible, choix);
      setComparaison(c);
      setNomBibliotheque(c.bibliotheque.nom);
      // Every recomputation starts again from the safe ticks.
      setRetenues(new Set(c.comparaison.filter((l) => l.retenue).map(cleLigne)));
      setErreur(null);
    } catch {
      setComparaison(null);
      setErreur(t('ressources.tarif.illisible'));
    }
  };
  const choisir = async (f: File) => {
    const octets = new Uint8Array(await f.arrayBuffer());
    setFichier({ nom: f.name, octets });
    comparer(octets);
  };

  const ressources = useMemo(() => new Map(comparaison ? listeRessources(espace).map((r) => [r.id, r]) : []), [espace, comparaison]);
  const lignes = useMemo(() => comparaison?.comparaison ?? [], [comparaison]);
  const visibles = useMemo(() => lignes.filter((l) => dansOnglet(onglet, l)), [lignes, onglet]);
  const aAppliquer = lignes.filter((l) => l.statut !== 'inchange' && retenues.has(cleLigne(l)));
  const inchanges = lignes.filter((l) => l.statut === 'inchange').length;
  const argent = (x: string | null) => (x === null ? '—' : formaterDecimal(x, langue, 2));
  const colonnes = comparaison?.entete.colonnes;
  const nbColonnes = comparaison ? (comparaison.feuilles[comparaison.feuille]?.nbColonnes ?? 0) : 0;

  const appliquer = () => {
    if (!comparaison) return;
    const r = appliquerTarif(espace, comparaison.bibliotheque.id, aAppliquer, nature);
    p.fermer(r.applique);
  };

  return (
    <div className="fond-modal" onClick={() => p.fermer(false)}>
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="dialogue-tarif-titre"
        className="dialogue dialogue-tarif"
        onClick={(e) => e.stopPropagation()}
      >
        <h2 id="dialogue-tarif-titre">{t('ressources.tarif.titre')}</h2>
        <p className="sous-titre">
          {nomBibliotheque}
          {fichier && ` · ${fichier.nom}`}
        </p>
        {!comparaison ? (
          <>
            <label className="zone-fichier">
              <span>{t('ressources.tarif.choisir')}</span>
              <input
                type="file"
                accept=".xlsx,.xlsm,application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
                onChange={(e) => {
                  const f = e.target.files?.[0];
                  if (f) void choisir(f);
                }}
              />
            </label>
            <p className="indice">{t('ressources.tarif.aide')}</p>
            {erreur && (
              <p className="erreur" role="alert">
                {erreur}
              </p>
            )}
            <div className="boutons">
              <button type="button" onClick={() => p.fermer(false)}>
                {t('ressources.tarif.annuler')}
              </button>
            </div>
          </>
        ) : (
          <>
            <div className="choix-tarif">
              <label>
                <span>{t('ressources.tarif.feuille')}</span>
                <select
                  value={comparaison.feuille}
                  onChange={(e) => fichier && comparer(fichier.octets, { feuille: Number(e.target.value) })}
                >
                  {comparaison.feuilles.map((f, i) => (
                    <option key={i} value={i}>
                      {f.nom}
                    </option>
                  ))}
                </select>
              </label>
              {colonnes &&
                (['code', 'designation', 'unite', 'prix'] as const).map((champ) => (
                  <label key={champ}>
                    <span>{t(`ressources.tarif.colonnes.${champ}`)}</span>
                    <select
                      value={colonnes[champ] ?? ''}
                      onChange={(e) =>
                        fichier &&
                        comparer(fichier.octets, {
                          feuille: comparaison.feuille,
                          colonnes: { ...colonnes, [champ]: e.target.value === '' ? null : Number(e.target.value) },
                        })
                      }
                    >
                      <option value="">{t('ressources.tarif.aucune')}</option>
                      {Array.from({ length: nbColonnes }, (_, i) => (
                        <option key={i} value={i}>
                          {lettre(i)}
                          {comparaison.entetes[i] ? ` · ${comparaison.entetes[i]}` : ''}
                        </option>
                      ))}
                    </select>
                  </label>
                ))}
              <label>
                <span>{t('ressources.tarif.nature')}</span>
                <select value={nature} onChange={(e) => setNature(e.target.value as (typeof NATURES)[number])}>
                  {NATURES.map((n) => (
                    <option key={n} value={n}>
                      {t(`ressources.tarif.natures.${n}`)}
                    </option>
                  ))}
                </select>
              </label>
            </div>
            {comparaison.lignes.length === 0 ? (
              <p className="erreur" role="alert">
                {t('ressources.tarif.aucuneLigne')}
              </p>
            ) : (
              <>
                <div role="tablist" className="onglets-tarif">
                  {ONGLETS.map((o) => (
                    <button key={o} type="button" role="tab" aria-selected={onglet === o} onClick={() => setOnglet(o)}>
                      {t(`ressources.tarif.onglets.${o}`, { count: lignes.filter((l) => dansOnglet(o, l)).length })}
                    </button>
                  ))}
                  <span className="compteur">{t('ressources.tarif.inchanges', { count: inchanges })}</span>
                  <button type="button" onClick={() => setRetenues(new Set(visibles.map(cleLigne)))}>
                    {t('ressources.tarif.toutRetenir')}
                  </button>
                  <button
                    type="button"
                    onClick={() => setRetenues(new Set([...retenues].filter((k) => !visibles.some((l) => cleLigne(l) === k))))}
                  >
                    {t('ressources.tarif.toutDecocher')}
                  </button>
                </div>
                <p className="indice">{t('ressources.tarif.aideCoches', { seuil: SEUIL })}</p>
                <div className="table-tarif">
                  <table>
                    <thead>
                      <tr>
                        <th aria-label={t('ressources.tarif.colonnes.retenir')} />
                        <th>{t('ressources.tarif.colonnes.ligne')}</th>
                        <th>{t('ressources.tarif.colonnes.ressource')}</th>
                        <th>{t('ressources.tarif.colonnes.unite')}</th>
                        <th>{t('ressources.tarif.colonnes.actuel')}</th>
                        <th>{t('ressources.tarif.colonnes.nouveau')}</th>
                        <th>{t('ressources.tarif.colonnes.ecart')}</th>
                      </tr>
                    </thead>
                    <tbody>
                      {visibles.map((l) => {
                        const ressource = l.ressourceId ? espaceRessource(l) : null;
                        return (
                          <tr key={cleLigne(l)} className={`statut-${l.statut}`}>
                            <td>
                              <input
                                type="checkbox"
                                aria-label={l.ligne.designation}
                                checked={retenues.has(cleLigne(l))}
                                disabled={l.statut === 'inchange'}
                                onChange={(e) => {
                                  const s = new Set(retenues);
                                  if (e.target.checked) s.add(cleLigne(l));
                                  else s.delete(cleLigne(l));
                                  setRetenues(s);
                                }}
                              />
                            </td>
                            <td>
                              {l.ligne.designation}
                              {l.ligne.code && <span className="code"> {l.ligne.code}</span>}
                            </td>
                            <td>
                              {ressource ?? t('ressources.tarif.nouvelleRessource')}
                              {l.par && <span className="indice"> · {t(`ressources.tarif.par.${l.par}`)}</span>}
                            </td>
                            <td>{l.ligne.unite}</td>
                            <td className="nombre">{argent(l.ancien)}</td>
                            <td className="nombre">{argent(l.ligne.prix)}</td>
                            <td className={`nombre ecart-${l.statut}`}>
                              {l.ecart === null || l.statut === 'inchange'
                                ? t(`ressources.tarif.statuts.${l.statut}`)
                                : `${l.ecart.startsWith('-') ? '' : '+'}${formaterDecimal(l.ecart, langue, 1)} %`}
                              {l.alerte && (
                                <span
                                  className="alerte"
                                  role="img"
                                  title={t('ressources.tarif.alerte', { seuil: SEUIL })}
                                  aria-label={t('ressources.tarif.alerte', { seuil: SEUIL })}
                                >
                                  {' '}
                                  ⚠
                                </span>
                              )}
                            </td>
                          </tr>
                        );
                      })}
                    </tbody>
                  </table>
                </div>
              </>
            )}
            <div className="boutons">
              <button
                type="button"
                onClick={() => {
                  setComparaison(null);
                  setFichier(null);
                }}
              >
                {t('ressources.tarif.autreFichier')}
              </button>
              <button type="button" onClick={() => p.fermer(false)}>
                {t('ressources.tarif.annuler')}
              </button>
              <button type="button" className="bouton-principal" disabled={aAppliquer.length === 0} onClick={appliquer}>
                {t('ressources.tarif.appliquer', { count: aAppliquer.length })}
              </button>
            </div>
          </>
        )}
      </div>
    </div>
  );

  function espaceRessource(l: LigneComparee): string | null {
    const r = ressources.get(l.ressourceId ?? '');
    return r ? `${r.designation} (${r.code})` : null;
  }
}
