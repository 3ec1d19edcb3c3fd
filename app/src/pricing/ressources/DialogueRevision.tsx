// "Réviser les prix en masse": a percent over the shown resources that have a
// price (or one family of them), previewed by the engine's rule, applied as
// one undo step. Its texts are fixed French texts.
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import { apercuRevision, appliquerRessources, type LigneCatalogue } from '../../engine/pricing';
import { formaterArgent } from '../../format';

export function DialogueRevision({
  lignes,
  bibliotheque,
  fermer,
}: {
  lignes: readonly LigneCatalogue[];
  bibliotheque: { id: string; nom: string; devise: string };
  fermer: () => void;
}) {
  const { i18n } = useTranslation();
  const { espace } = useApplication();
  const [famille, setFamille] = useState<string>('');
  const [pourcent, setPourcent] = useState('5');
  const avecPrix = useMemo(() => lignes.filter((l) => l.prix !== null), [lignes]);
  const familles = useMemo(() => [...new Set(avecPrix.map((l) => l.famille).filter(Boolean))], [avecPrix]);
  const perimetre = famille === '' ? avecPrix : avecPrix.filter((l) => l.famille === famille);
  const ids = perimetre.map((l) => l.id);
  const texte = pourcent.replace(',', '.').trim();
  const apercu = apercuRevision(espace, bibliotheque.id, ids, texte);
  const refuse = !apercu.valide || ids.length === 0;
  const autres = ids.length - apercu.lignes.length;
  const argent = (v: string) => formaterArgent(v, bibliotheque.devise, i18n.language);

  const appliquer = () => {
    appliquerRessources(espace, {
      operation: 'reviserPrix',
      arguments: { bibliotheque: bibliotheque.id, ressources: ids, pourcent: texte },
    });
    fermer();
  };
  return (
    <div className="fond-modal" role="presentation" onMouseDown={(e) => e.target === e.currentTarget && fermer()}>
      <div
        className="dialogue dialogue-revision"
        role="dialog"
        aria-modal="true"
        aria-label="Réviser les prix en masse"
        onKeyDown={(e) => e.key === 'Escape' && fermer()}
      >
        <h2>Réviser les prix en masse</h2>
        <p>
          Applique une hausse ou une baisse en pourcentage sur « {bibliotheque.nom} » ({bibliotheque.devise}). Les anciens prix restent dans
          l&apos;historique.
        </p>
        <label>
          Périmètre (famille)
          <select value={famille} onChange={(e) => setFamille(e.target.value)}>
            <option value="">Toutes les ressources affichées ({avecPrix.length})</option>
            {familles.map((f) => (
              <option key={f} value={f}>
                {f} ({avecPrix.filter((l) => l.famille === f).length})
              </option>
            ))}
          </select>
        </label>
        <label>
          Variation (%) — ex : +8 ou -5
          <input value={pourcent} dir="ltr" inputMode="decimal" autoFocus onChange={(e) => setPourcent(e.target.value)} />
        </label>
        <div className="apercu-revision" aria-live="polite">
          <p className="aide">
            {ids.length} ressource{ids.length > 1 ? 's' : ''} concernée{ids.length > 1 ? 's' : ''} · calcul exact, arrondi à{' '}
            {bibliotheque.devise === 'XOF' || bibliotheque.devise === 'XAF' ? "l'unité" : '0,01'}
          </p>
          <table>
            <tbody>
              {apercu.lignes.map((l) => (
                <tr key={l.id}>
                  <td dir="ltr">{l.code}</td>
                  <td dir="auto">{l.designation}</td>
                  <td className="numerique">{argent(l.ancien)}</td>
                  <td aria-hidden="true">→</td>
                  <td className="numerique nouveau-prix">{l.nouveau !== null ? argent(l.nouveau) : '—'}</td>
                </tr>
              ))}
            </tbody>
          </table>
          {autres > 0 && (
            <p className="aide">
              … et {autres} autre{autres > 1 ? 's' : ''} ressource{autres > 1 ? 's' : ''}
            </p>
          )}
        </div>
        <div className="boutons">
          <button type="button" onClick={fermer}>
            Annuler
          </button>
          <button type="button" className="bouton-principal" disabled={refuse} onClick={appliquer}>
            Appliquer à {ids.length} prix
          </button>
        </div>
      </div>
    </div>
  );
}
