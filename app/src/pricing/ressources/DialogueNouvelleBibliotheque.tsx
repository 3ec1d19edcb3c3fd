// "Nouvelle bibliothèque de prix": start from the publisher's starter prices
// (CFA francs, seeded and made active), from nothing, or from a copy.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import { appliquerRessources, type CarteBibliotheque } from '../../engine/pricing';

type Depart = 'ovrelia' | 'vide' | 'copie';

export function DialogueNouvelleBibliotheque({
  bibliotheques,
  devises,
  deviseEntreprise,
  fermer,
}: {
  bibliotheques: readonly CarteBibliotheque[];
  devises: readonly string[];
  deviseEntreprise: string;
  fermer: () => void;
}) {
  const { t } = useTranslation();
  const { espace } = useApplication();
  const [depart, setDepart] = useState<Depart>('vide');
  const [source, setSource] = useState('');
  const [nom, setNom] = useState('');
  const [zone, setZone] = useState('');
  const [devise, setDevise] = useState(deviseEntreprise);
  const [periode, setPeriode] = useState(String(new Date().getFullYear()));

  const creer = () => {
    const n = nom.trim();
    if (depart === 'copie') {
      const origine = bibliotheques.find((b) => b.id === source);
      if (!origine) return;
      const r = appliquerRessources(espace, { operation: 'dupliquerBibliotheque', arguments: { id: source, nom: n || origine.nom } });
      if (r.id)
        appliquerRessources(espace, {
          operation: 'modifierBibliotheque',
          arguments: { id: r.id, champs: { zone: zone.trim() || origine.zone, periode: periode.trim(), origine: { type: 'entreprise' } } },
        });
    } else {
      const ovrelia = depart === 'ovrelia';
      const r = appliquerRessources(espace, {
        operation: 'creerBibliotheque',
        arguments: {
          champs: {
            nom: n || (ovrelia ? t('ressources.nouvelle.nomOvrelia') : t('ressources.cartes.nouvelleNom')),
            zone: zone.trim() || (ovrelia ? 'Abidjan' : ''),
            // The publisher's starter prices are in CFA francs.
            devise: ovrelia ? 'XOF' : devise,
            periode: periode.trim(),
            origine: { type: 'entreprise' },
          },
        },
      });
      if (ovrelia && r.id) {
        appliquerRessources(espace, { operation: 'catalogueDeDepart', arguments: { bibliotheque: r.id } });
        appliquerRessources(espace, { operation: 'activerBibliotheque', arguments: { id: r.id } });
      }
    }
    fermer();
  };
  return (
    <div className="fond-modal" role="presentation" onMouseDown={(e) => e.target === e.currentTarget && fermer()}>
      <div
        className="dialogue dialogue-rattachement"
        role="dialog"
        aria-modal="true"
        aria-label={t('ressources.nouvelle.titre')}
        onKeyDown={(e) => e.key === 'Escape' && fermer()}
      >
        <h2>{t('ressources.nouvelle.titre')}</h2>
        <p className="aide">{t('ressources.nouvelle.texte')}</p>
        <div className="departs" role="radiogroup">
          {(['ovrelia', 'vide', 'copie'] as const).map((d) => (
            <label key={d} className="depart">
              <input type="radio" name="depart" checked={depart === d} onChange={() => setDepart(d)} />
              <strong>{t(`ressources.nouvelle.departs.${d}.titre`)}</strong>
              <span className="aide">{t(`ressources.nouvelle.departs.${d}.texte`)}</span>
            </label>
          ))}
        </div>
        {depart === 'copie' && (
          <label className="champ-carte">
            {t('ressources.nouvelle.copierDepuis')}
            <select value={source} onChange={(e) => setSource(e.target.value)}>
              <option value="" />
              {bibliotheques.map((b) => (
                <option key={b.id} value={b.id}>
                  {b.nom || t('ressources.bibliotheques.sansNom')} · {b.nombrePrix} prix
                </option>
              ))}
            </select>
          </label>
        )}
        <div className="champs-carte">
          <label className="champ-carte">
            {t('ressources.cartes.nom')}
            <input value={nom} placeholder={t('ressources.nouvelle.nomIndication')} dir="auto" onChange={(e) => setNom(e.target.value)} />
          </label>
          <label className="champ-carte">
            {t('ressources.cartes.zone')}
            <input
              value={zone}
              placeholder={t('ressources.nouvelle.zoneIndication')}
              dir="auto"
              onChange={(e) => setZone(e.target.value)}
            />
          </label>
          {depart === 'vide' && (
            <label className="champ-carte">
              {t('ressources.cartes.devise')}
              <select value={devise} onChange={(e) => setDevise(e.target.value)}>
                {[...new Set([deviseEntreprise, ...devises])].map((d) => (
                  <option key={d} value={d}>
                    {d}
                  </option>
                ))}
              </select>
            </label>
          )}
          <label className="champ-carte">
            {t('ressources.cartes.periode')}
            <input value={periode} dir="auto" onChange={(e) => setPeriode(e.target.value)} />
          </label>
        </div>
        <div className="boutons">
          <button type="button" onClick={fermer}>
            {t('ressources.nouvelle.annuler')}
          </button>
          <button type="button" className="bouton-principal" disabled={depart === 'copie' && !source} onClick={creer}>
            {t('ressources.nouvelle.creer')}
          </button>
        </div>
      </div>
    </div>
  );
}
