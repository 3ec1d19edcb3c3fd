// Company identity, head-office country, default currency and VAT.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useMagasin } from '../../engine/use-magasin';
import { useApplication } from '../../cadre/contexte';
import { nomPays, paysTries } from '../lieux';
import { ChampPourcentage } from './ChampPourcentage';
import { changerPays, etatMagasin, listePays, modifierParametres, packPays } from '../../engine/workspace';

interface Parametres {
  entreprise: {
    nom: string;
    adresse: string;
    telephone: string;
    email: string;
    identifiantFiscal: string;
    identifiants: Record<string, string>;
    pays: string;
  };
  tva: string;
  devise: string;
}

function ChampTexte({
  libelle,
  valeur,
  desactive,
  enregistrer,
  type = 'text',
}: {
  libelle: string;
  valeur: string;
  desactive: boolean;
  enregistrer: (v: string) => void;
  type?: string;
}) {
  // What is typed lives only while it is being typed: otherwise the field shows
  // the store, so a value changed elsewhere is never written back on a blur.
  const [brouillon, setBrouillon] = useState<string | null>(null);
  return (
    <label>
      {libelle}
      <input
        type={type}
        value={brouillon ?? valeur}
        disabled={desactive}
        dir={type === 'email' ? 'ltr' : 'auto'}
        onChange={(e) => setBrouillon(e.target.value)}
        onBlur={() => {
          if (brouillon !== null && brouillon.trim() !== valeur) enregistrer(brouillon.trim());
          setBrouillon(null);
        }}
      />
    </label>
  );
}

export function Entreprise({ desactive }: { desactive: boolean }) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const p = useMagasin(espace, 'parametres', (e) => etatMagasin<Parametres>(e, 'parametres'));
  const pack = packPays(espace, p.entreprise.pays, p.devise);
  const pays = paysTries(listePays(espace), i18n.language);
  const [devise, setDevise] = useState<string | null>(null);
  const [deviseInvalide, setDeviseInvalide] = useState(false);

  const entreprise = (champs: Partial<Parametres['entreprise']>) =>
    modifierParametres(espace, { entreprise: { ...p.entreprise, ...champs } });

  return (
    <>
      <section className="bloc">
        <h2>{t('parametres.entreprise.identite')}</h2>
        <p>{t('parametres.entreprise.identiteTexte')}</p>
        <ChampTexte
          libelle={t('parametres.entreprise.raisonSociale')}
          valeur={p.entreprise.nom}
          desactive={desactive}
          enregistrer={(nom) => entreprise({ nom })}
        />
        {pack.identifiants.map((id) => (
          <ChampTexte
            key={id}
            libelle={id}
            valeur={p.entreprise.identifiants[id] ?? ''}
            desactive={desactive}
            enregistrer={(v) => entreprise({ identifiants: { ...p.entreprise.identifiants, [id]: v } })}
          />
        ))}
        <ChampTexte
          libelle={t('parametres.entreprise.adresse')}
          valeur={p.entreprise.adresse}
          desactive={desactive}
          enregistrer={(adresse) => entreprise({ adresse })}
        />
        <ChampTexte
          libelle={t('parametres.entreprise.telephone')}
          valeur={p.entreprise.telephone}
          desactive={desactive}
          enregistrer={(telephone) => entreprise({ telephone })}
        />
        <ChampTexte
          libelle={t('parametres.entreprise.courriel')}
          type="email"
          valeur={p.entreprise.email}
          desactive={desactive}
          enregistrer={(email) => entreprise({ email })}
        />
        {pack.identifiants.length === 0 && (
          <ChampTexte
            libelle={t('parametres.entreprise.identifiantFiscal')}
            valeur={p.entreprise.identifiantFiscal}
            desactive={desactive}
            enregistrer={(identifiantFiscal) => entreprise({ identifiantFiscal })}
          />
        )}
      </section>
      <section className="bloc">
        <h2>{t('parametres.entreprise.paysTitre')}</h2>
        <p>{t('parametres.entreprise.paysTexte')}</p>
        <label>
          {t('parametres.entreprise.paysSiege')}
          <select value={p.entreprise.pays} disabled={desactive} onChange={(e) => changerPays(espace, e.target.value)}>
            {pays.map((x) => (
              <option key={x.code} value={x.code}>
                {nomPays(x.code, i18n.language)}
              </option>
            ))}
          </select>
          <small>{pack.code ? t('parametres.entreprise.avecPack') : t('parametres.entreprise.sansPack')}</small>
        </label>
        <label>
          {t('parametres.entreprise.devise')}
          <input
            value={devise ?? p.devise}
            maxLength={3}
            disabled={desactive}
            dir="ltr"
            aria-invalid={deviseInvalide}
            onChange={(e) => {
              setDevise(e.target.value.toUpperCase());
              setDeviseInvalide(false);
            }}
            onBlur={() => {
              if (devise === null) return;
              const d = devise.trim().toUpperCase();
              const valide = /^[A-Z]{3}$/.test(d);
              if (valide && d !== p.devise) modifierParametres(espace, { devise: d });
              setDeviseInvalide(!valide);
              setDevise(null);
            }}
          />
          {deviseInvalide && <small className="erreur">{t('parametres.entreprise.deviseInvalide')}</small>}
          <small>{t('parametres.entreprise.deviseAide')}</small>
        </label>
        <ChampPourcentage
          libelle={t('parametres.entreprise.tva')}
          valeur={p.tva}
          desactive={desactive}
          enregistrer={(tva) => modifierParametres(espace, { tva })}
        />
      </section>
    </>
  );
}
