// Company project templates saved from an affaire's take-off.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useMagasin } from '../../engine/use-magasin';
import { useApplication } from '../../cadre/contexte';
import { etatMagasin, listeAffaires } from '../../engine/workspace';
import { compterModele, enregistrerModele, racinesDesMetres, supprimerModele } from '../../engine/takeoff';

interface ModeleEntreprise {
  id: string;
  nom: string;
  racines: unknown[];
}

export function Modeles({ desactive }: { desactive: boolean }) {
  const { t } = useTranslation();
  const { espace } = useApplication();
  const modeles = useMagasin(espace, 'modeles', (e) => etatMagasin<{ modeles: ModeleEntreprise[] }>(e, 'modeles').modeles);
  const affaires = useMagasin(espace, 'affaires', (e) => listeAffaires(e, new Date().toISOString().slice(0, 10)));
  const metres = useMagasin(espace, 'metre', (e) => racinesDesMetres(e));
  const [affaire, setAffaire] = useState('');
  const [nom, setNom] = useState('');
  const [postes, setPostes] = useState(true);

  return (
    <section className="bloc">
      <h2>{t('parametres.modeles.titre')}</h2>
      <p>{t('parametres.modeles.texte')}</p>
      {modeles.length === 0 ? (
        <p>{t('parametres.modeles.aucun')}</p>
      ) : (
        <ul>
          {modeles.map((m) => {
            const c = compterModele(espace, m.racines);
            return (
              <li key={m.id} data-testid="modele-entreprise">
                <span dir="auto">{m.nom}</span> — {t('parametres.modeles.compte', { lots: c.lots, postes: c.postes })}
                <button type="button" disabled={desactive} onClick={() => supprimerModele(espace, m.id)}>
                  {t('parametres.modeles.supprimer')}
                </button>
              </li>
            );
          })}
        </ul>
      )}
      <div className="formulaire-modele">
        <label>
          {t('parametres.modeles.depart')}
          <select value={affaire} disabled={desactive} onChange={(e) => setAffaire(e.target.value)}>
            <option value="">—</option>
            {affaires.map((a) => (
              <option key={a.affaire.id} value={a.affaire.id} disabled={metres[a.affaire.id] === undefined}>
                {a.affaire.nom}
              </option>
            ))}
          </select>
        </label>
        <label>
          {t('parametres.modeles.nom')}
          <input value={nom} disabled={desactive} onChange={(e) => setNom(e.target.value)} dir="auto" />
        </label>
        <label className="choix">
          <input type="checkbox" checked={postes} disabled={desactive} onChange={(e) => setPostes(e.target.checked)} />
          {t('parametres.modeles.avecPostes')}
        </label>
        <button
          type="button"
          className="bouton-principal"
          disabled={desactive || !affaire || metres[affaire] === undefined || nom.trim() === ''}
          onClick={() => {
            enregistrerModele(espace, affaire, nom, postes);
            setNom('');
          }}
        >
          {t('parametres.modeles.enregistrer')}
        </button>
      </div>
    </section>
  );
}
