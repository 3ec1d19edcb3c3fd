// The libraries tab: one card per library (the first the default) with its
// fields, coverage, projects and actions, and the new-library dialog.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import { useConfirmation } from '../../cadre/Confirmation';
import { appliquerRessources, vueBibliotheques, type CarteBibliotheque } from '../../engine/pricing';
import { useMagasin } from '../../engine/use-magasin';
import { etatMagasin, listePays } from '../../engine/workspace';
import { DialogueNouvelleBibliotheque } from './DialogueNouvelleBibliotheque';
import { dateMoyenne } from '../../format';

function Champ({
  libelle,
  valeur,
  desactive,
  enregistrer,
}: {
  libelle: string;
  valeur: string;
  desactive: boolean;
  enregistrer: (v: string) => void;
}) {
  const [texte, setTexte] = useState(valeur);
  const [vu, setVu] = useState(valeur);
  if (vu !== valeur) {
    setVu(valeur);
    setTexte(valeur);
  }
  const sauver = () => texte.trim() !== valeur && enregistrer(texte.trim());
  return (
    <label className="champ-carte">
      {libelle}
      <input
        value={texte}
        disabled={desactive}
        dir="auto"
        onChange={(e) => setTexte(e.target.value)}
        onBlur={sauver}
        onKeyDown={(e) => e.key === 'Enter' && sauver()}
      />
    </label>
  );
}

function Carte({ b, devises }: { b: CarteBibliotheque; devises: string[] }) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const confirmer = useConfirmation();
  const modifier = (champs: Record<string, unknown>) =>
    appliquerRessources(espace, { operation: 'modifierBibliotheque', arguments: { id: b.id, champs } });
  const pourcent = b.total === 0 ? 0 : Math.round((b.renseignes / b.total) * 100);
  const nom = b.nom || t('ressources.bibliotheques.sansNom');
  const aide =
    b.origine?.type === 'ovrelia'
      ? t(b.origine.mode === 'suivie' ? 'ressources.cartes.suivie' : 'ressources.cartes.copieOvrelia', {
          periode: b.origine.periode ?? b.periode,
        })
      : b.origine?.type === 'importee'
        ? t('ressources.cartes.importeeLe', {
            fichier: b.origine.fichier ?? '',
            date: b.origine.le ? dateMoyenne(b.origine.le, i18n.language) : '',
          })
        : t('ressources.cartes.entreprise');
  const supprimer = async () => {
    if (b.raisonSuppression) return;
    if (b.nombrePrix > 0) {
      const ok = await confirmer({
        titre: t('ressources.cartes.confirmerTitre'),
        message: t('ressources.cartes.confirmerTexte', { nom, count: b.nombrePrix }),
        confirmer: t('ressources.cartes.supprimer'),
        ton: 'danger',
      });
      if (!ok) return;
    }
    appliquerRessources(espace, { operation: 'supprimerBibliotheque', arguments: { id: b.id } });
  };
  return (
    <article className={`carte-bibliotheque${b.active ? ' active' : ''}`} data-id={b.id} aria-label={nom}>
      <header>
        <span className={`etiquette type-${b.type}`} data-infobulle={aide}>
          {t(`ressources.bibliotheques.types.${b.type}`)}
        </span>
        {b.parDefaut ? (
          <span className="etiquette par-defaut" data-infobulle={t('ressources.cartes.parDefautAide')}>
            {t('ressources.cartes.parDefaut')}
          </span>
        ) : (
          <button type="button" onClick={() => appliquerRessources(espace, { operation: 'definirParDefaut', arguments: { id: b.id } })}>
            {t('ressources.cartes.definirParDefaut')}
          </button>
        )}
        <button
          type="button"
          data-infobulle={t('ressources.cartes.dupliquerAide')}
          onClick={() =>
            appliquerRessources(espace, {
              operation: 'dupliquerBibliotheque',
              arguments: { id: b.id, nom: `${nom} ${t('ressources.cartes.copie')}` },
            })
          }
        >
          {t('ressources.cartes.dupliquer')}
        </button>
        <button
          type="button"
          disabled={b.raisonSuppression !== null}
          data-infobulle={b.raisonSuppression ? t(`ressources.cartes.raisons.${b.raisonSuppression}`) : undefined}
          onClick={() => void supprimer()}
        >
          {t('ressources.cartes.supprimer')}
        </button>
      </header>
      <p className="aide">{aide}</p>
      <div className="champs-carte">
        <Champ libelle={t('ressources.cartes.nom')} valeur={b.nom} desactive={!b.modifiable} enregistrer={(v) => modifier({ nom: v })} />
        <Champ libelle={t('ressources.cartes.zone')} valeur={b.zone} desactive={!b.modifiable} enregistrer={(v) => modifier({ zone: v })} />
        <label className="champ-carte">
          {t('ressources.cartes.devise')}
          <select value={b.devise} disabled={!b.modifiable} onChange={(e) => modifier({ devise: e.target.value })}>
            {[...new Set([b.devise, ...devises])].map((d) => (
              <option key={d} value={d}>
                {d}
              </option>
            ))}
          </select>
        </label>
        <Champ
          libelle={t('ressources.cartes.periode')}
          valeur={b.periode}
          desactive={!b.modifiable}
          enregistrer={(v) => modifier({ periode: v })}
        />
      </div>
      <div className="couverture">
        <span>{t('ressources.cartes.couverture')}</span>{' '}
        <span dir="ltr">
          {b.renseignes} / {b.total} · {pourcent} %
        </span>
        <div className={`barre${pourcent === 100 ? ' pleine' : ''}`}>
          <div style={{ inlineSize: `${pourcent}%` }} />
        </div>
        {b.plusAncien && b.plusRecent && (
          <span className="aide">
            {dateMoyenne(b.plusAncien, i18n.language)} – {dateMoyenne(b.plusRecent, i18n.language)}
          </span>
        )}
      </div>
      <p>
        {t('ressources.cartes.projets')} : <span data-infobulle={b.projets.join(' · ') || undefined}>{b.projets.length}</span>
      </p>
      <p>
        {t('ressources.cartes.affichee')} :{' '}
        {b.active ? (
          <strong>{t('ressources.cartes.active')}</strong>
        ) : (
          <button type="button" onClick={() => appliquerRessources(espace, { operation: 'activerBibliotheque', arguments: { id: b.id } })}>
            {t('ressources.cartes.rendreActive')}
          </button>
        )}
      </p>
    </article>
  );
}

export function OngletBibliotheques() {
  const { t } = useTranslation();
  const { espace } = useApplication();
  const cartes = useMagasin(espace, 'ressources', vueBibliotheques);
  const devises = [...new Set(listePays(espace).map((p) => p.devise))];
  const [nouvelle, setNouvelle] = useState(false);
  const deviseEntreprise = etatMagasin<{ devise?: string }>(espace, 'parametres').devise || 'XOF';
  return (
    <div className="onglet-bibliotheques">
      <div className="barre-catalogue">
        <p className="aide">{t('ressources.cartes.intro')}</p>
        <button type="button" className="bouton-principal" onClick={() => setNouvelle(true)}>
          {t('ressources.cartes.nouvelle')}
        </button>
      </div>
      <div className="cartes-bibliotheques">
        {cartes.map((b) => (
          <Carte key={b.id} b={b} devises={devises} />
        ))}
      </div>
      {nouvelle && (
        <DialogueNouvelleBibliotheque
          bibliotheques={cartes}
          devises={devises}
          deviseEntreprise={deviseEntreprise}
          fermer={() => setNouvelle(false)}
        />
      )}
    </div>
  );
}
