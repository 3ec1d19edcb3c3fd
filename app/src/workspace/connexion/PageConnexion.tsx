// Sign-in and sign-up: one form in two modes.
import { Link, useNavigate } from '@tanstack/react-router';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { changerLangue, langues } from '../../i18n';
import { codeErreur, retourSur } from '../../synchro/compte';
import { useApplication, useCompte } from '../../cadre/contexte';
import { nomPays, paysTries } from '../lieux';
import { etatMagasin, listePays as lirePays, modifierParametres } from '../../engine/workspace';
import { estErreurDuMoteur } from '../../engine/erreurs';
import { formulerErreur } from '../../i18n/formuler';

const MINIMUM = 10;

export function PageConnexion({ mode, retour }: { mode: 'connexion' | 'inscription'; retour?: string }) {
  const { t, i18n } = useTranslation();
  const { compte, espace } = useApplication();
  const naviguer = useNavigate();
  const [nom, setNom] = useState('');
  const [email, setEmail] = useState('');
  const [motDePasse, setMotDePasse] = useState('');
  const [voir, setVoir] = useState(false);
  const [entreprise, setEntreprise] = useState('');
  const [pays, setPays] = useState('CI');
  const [erreur, setErreur] = useState<string | null>(null);
  // An engine refusal (the new company's settings) is worded from the engine's code, not the service's.
  const [erreurMoteur, setErreurMoteur] = useState<string | null>(null);
  const [enCours, setEnCours] = useState(false);
  // The start found no service, and no one has signed in on this machine before.
  const horsLigne = useCompte().horsLigne === true;
  const inscription = mode === 'inscription';
  const listePays = paysTries(lirePays(espace), i18n.language);

  const soumettre = async (e: FormEvent) => {
    e.preventDefault();
    setErreur(null);
    setErreurMoteur(null);
    if (inscription && motDePasse.length < MINIMUM) {
      setErreur('mot_de_passe_court');
      return;
    }
    setEnCours(true);
    try {
      if (inscription) {
        const devise = listePays.find((p) => p.code === pays)?.devise ?? 'XOF';
        const organisation = { nom: entreprise.trim(), pays, devise };
        await compte.inscrire({ nom, email, motDePasse, organisation });
        const parametres = etatMagasin<{ entreprise: Record<string, unknown> }>(espace, 'parametres');
        modifierParametres(espace, { entreprise: { ...parametres.entreprise, nom: organisation.nom, pays }, devise });
      } else {
        await compte.connecter(email, motDePasse);
      }
      void naviguer({ to: retourSur(retour) });
    } catch (err) {
      if (estErreurDuMoteur(err)) setErreurMoteur(formulerErreur(t, err));
      else setErreur(codeErreur(err));
    } finally {
      setEnCours(false);
    }
  };

  const message =
    erreurMoteur ??
    (erreur && (t(`compte.erreurs.${erreur}`, { min: MINIMUM, defaultValue: '' }) || t('compte.erreurs.interne'))) ??
    (horsLigne ? t('compte.erreurs.reseau') : null);
  const autre = inscription ? '/connexion' : '/inscription';
  return (
    <div className="page-connexion">
      <form className="carte-connexion" onSubmit={soumettre} noValidate>
        <div className="logo">OVRELIA</div>
        <h1>{t(`compte.${mode}.titre`)}</h1>
        <p>{t(`compte.${mode}.texte`)}</p>
        {inscription && (
          <label>
            {t('compte.champs.nom')}
            <input value={nom} onChange={(e) => setNom(e.target.value)} required autoComplete="name" dir="auto" />
          </label>
        )}
        <label>
          {t('compte.champs.email')}
          <input type="email" value={email} onChange={(e) => setEmail(e.target.value)} required autoComplete="email" dir="ltr" />
        </label>
        <div className="champ">
          <label htmlFor="mot-de-passe">{t('compte.champs.motDePasse')}</label>
          <span className="champ-mot-de-passe">
            <input
              id="mot-de-passe"
              type={voir ? 'text' : 'password'}
              value={motDePasse}
              onChange={(e) => setMotDePasse(e.target.value)}
              required
              autoComplete={inscription ? 'new-password' : 'current-password'}
              dir="ltr"
            />
            <button type="button" className="bouton-lien" onClick={() => setVoir((v) => !v)}>
              {voir ? t('compte.champs.masquer') : t('compte.champs.afficher')}
            </button>
          </span>
          {inscription && <small>{t('compte.champs.minimum', { min: MINIMUM })}</small>}
        </div>
        {inscription && (
          <>
            <label>
              {t('compte.champs.entreprise')}
              <input value={entreprise} onChange={(e) => setEntreprise(e.target.value)} required dir="auto" />
            </label>
            <label>
              {t('compte.champs.pays')}
              <select value={pays} onChange={(e) => setPays(e.target.value)}>
                {listePays.map((p) => (
                  <option key={p.code} value={p.code}>
                    {nomPays(p.code, i18n.language)}
                  </option>
                ))}
              </select>
            </label>
          </>
        )}
        {message && (
          <p className="erreur" role="alert">
            {message}
          </p>
        )}
        <button type="submit" className="bouton-principal" disabled={enCours}>
          {enCours && (
            <span className="rotation" aria-hidden>
              ⟳{' '}
            </span>
          )}
          {t(`compte.${mode}.bouton`)}
        </button>
        <p className="bascule">
          {inscription ? t('compte.inscription.dejaUnCompte') : t('compte.connexion.pasDeCompte')}{' '}
          <Link to={autre} search={retour ? { retour } : {}}>
            {inscription ? t('compte.inscription.seConnecter') : t('compte.connexion.creer')}
          </Link>
        </p>
      </form>
      <div className="choix-langue" role="group" aria-label={t('langue.titre')}>
        {langues.map((l) => (
          <button key={l} type="button" aria-pressed={i18n.language === l} onClick={() => void changerLangue(l)}>
            {t(`langue.${l}`)}
          </button>
        ))}
      </div>
    </div>
  );
}
