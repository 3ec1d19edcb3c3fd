// The dialog that creates or edits an affaire.
import { nomDeBibliotheque } from '../../pricing/nom-bibliotheque';
import { useNavigate } from '@tanstack/react-router';
import { useEffect, useMemo, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import { nomDevise, nomPays, paysTries } from '../lieux';
import './affaires.css';
import {
  type Affaire,
  creerAffaireReglee,
  etatMagasin,
  listePays,
  type ModeleCreation,
  modifierAffaire,
  type RefusCreation,
  verifierAffaire,
} from '../../engine/workspace';
import { bibliothequesProposees } from '../../engine/pricing';
import { modelesDuCatalogue } from '../../engine/takeoff';
import { estErreurDuMoteur } from '../../engine/erreurs';
import { formulerErreur } from '../../i18n/formuler';
import { demanderImport } from '../../imports/demande';

export type ModeFormulaire = 'creer' | 'importer' | 'modifier';

/** The label of a field the engine names in a refusal. */
const LIBELLES_CHAMPS: Record<string, string> = {
  nom: 'nom',
  client: 'client',
  pays: 'pays',
  devise: 'devise',
  dateLimiteRemise: 'dateLimite',
  bibliotheque: 'bibliotheque',
  modele: 'modele',
};

export function FormulaireAffaire({ mode, affaire, fermer }: { mode: ModeFormulaire; affaire?: Affaire; fermer: () => void }) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const naviguer = useNavigate();
  const langue = i18n.language;
  const pays = useMemo(() => paysTries(listePays(espace), langue), [espace, langue]);
  const modeles = useMemo(() => modelesDuCatalogue(espace), [espace]);
  const modelesEntreprise = etatMagasin<{ modeles: { id: string; nom: string }[] }>(espace, 'modeles').modeles;
  const deviseEntreprise = etatMagasin<{ devise: string }>(espace, 'parametres').devise;
  const bibliotheques = useMemo(() => bibliothequesProposees(espace), [espace]);

  const [nom, setNom] = useState(affaire?.nom ?? '');
  const [nomManquant, setNomManquant] = useState(false);
  const [client, setClient] = useState(affaire?.client ?? '');
  const [codePays, setCodePays] = useState(affaire?.pays ?? 'CI');
  const [devise, setDevise] = useState(affaire?.devise ?? pays.find((p) => p.code === 'CI')?.devise ?? deviseEntreprise);
  const [deviseSuit, setDeviseSuit] = useState(mode !== 'modifier');
  const [date, setDate] = useState(affaire?.dateLimiteRemise ?? '');
  const [modele, setModele] = useState('batiment');
  const [plus, setPlus] = useState(false);
  const [corps, setCorps] = useState<string[]>(['plomberie', 'electriciteCourantsForts']);
  const [bibliotheque, setBibliotheque] = useState<string | null>(bibliotheques.preselection);
  const [erreur, setErreur] = useState<string | null>(null);
  const champNom = useRef<HTMLInputElement>(null);

  useEffect(() => champNom.current?.focus(), []);
  useEffect(() => {
    const echap = (e: KeyboardEvent) => e.key === 'Escape' && fermer();
    document.addEventListener('keydown', echap);
    return () => document.removeEventListener('keydown', echap);
  }, [fermer]);

  const choisirPays = (code: string) => {
    setCodePays(code);
    if (deviseSuit) setDevise(pays.find((p) => p.code === code)?.devise ?? deviseEntreprise);
  };
  const devises = [devise, ...new Set(pays.map((p) => p.devise))].filter((d, i, l) => l.indexOf(d) === i);
  const modeleChoisi = modeles.find((m) => m.cle === modele);
  const deviseBibliotheque = bibliotheques.choix.find((b) => b.id === bibliotheque)?.devise;

  const soumettre = (e: FormEvent) => {
    e.preventDefault();
    setErreur(null);
    try {
      enregistrer();
    } catch (err) {
      // The engine refused the affaire or its template: the dialog stays open and says why.
      if (!estErreurDuMoteur(err)) throw err;
      setErreur(formulerErreur(t, err));
    }
  };
  const enregistrer = () => {
    const champs = { nom: nom.trim(), client: client.trim() || null, pays: codePays, devise, dateLimiteRemise: date || null };
    if (!champs.nom) {
      setNomManquant(true);
      return;
    }
    if (mode === 'modifier' && affaire) {
      if (verifierAffaire(espace, champs)) return;
      modifierAffaire(espace, affaire.id, champs);
      fermer();
      return;
    }
    // The engine creates the affaire with its take-off, or nothing and says why.
    const cree = creerAffaireReglee(espace, champs, bibliotheque, mode === 'creer' ? modeleACreer() : null);
    if (cree.refus) {
      // The empty trade list is already said under its boxes.
      if (cree.refus.code !== 'corpsRequis') setErreur(formulerRefus(cree.refus));
      return;
    }
    fermer();
    if (mode === 'importer') demanderImport(cree.id);
    void naviguer({ to: '/affaires/$affaireId/$section', params: { affaireId: cree.id, section: 'metre' } });
  };
  const modeleACreer = (): ModeleCreation => {
    if (modele.startsWith('entreprise:')) return { entreprise: modele.slice('entreprise:'.length) };
    // Lot names in the interface language; the engine keeps French for any missing one.
    const traductions =
      (i18n.getResourceBundle(langue, 'translation') as { modelesProjet?: { lots?: Record<string, string> } })?.modelesProjet?.lots ?? {};
    return { cle: modele, corps, traductions };
  };
  const formulerRefus = (refus: RefusCreation): string => {
    const libelle = LIBELLES_CHAMPS[refus.champ];
    return t(`affaires.formulaire.refus.${refus.code}`, { champ: libelle ? t(`affaires.formulaire.${libelle}`) : refus.champ });
  };

  const titre =
    mode === 'creer'
      ? t('affaires.formulaire.titreCreer')
      : mode === 'importer'
        ? t('affaires.formulaire.titreImporter')
        : t('affaires.formulaire.titreModifier');
  return (
    <div className="fond-modal" onClick={fermer}>
      <form
        role="dialog"
        aria-modal="true"
        aria-labelledby="formulaire-affaire-titre"
        className="dialogue formulaire"
        onClick={(e) => e.stopPropagation()}
        onSubmit={soumettre}
        noValidate
      >
        <h2 id="formulaire-affaire-titre">{titre}</h2>
        {mode === 'importer' && <p>{t('affaires.formulaire.ligneImporter')}</p>}
        <label>
          <span>
            {t('affaires.formulaire.nom')} <span aria-hidden>*</span>
          </span>
          <input
            ref={champNom}
            value={nom}
            maxLength={200}
            placeholder={t('affaires.formulaire.nomExemple')}
            aria-invalid={nomManquant}
            onChange={(e) => {
              setNom(e.target.value);
              setNomManquant(false);
            }}
            dir="auto"
          />
          {nomManquant && <small className="erreur">{t('affaires.formulaire.nomRequis')}</small>}
        </label>
        <label>
          {t('affaires.formulaire.client')}
          <input value={client} maxLength={200} onChange={(e) => setClient(e.target.value)} dir="auto" />
        </label>
        <div className="ligne-champs">
          <label>
            {t('affaires.formulaire.pays')}
            <select value={codePays} onChange={(e) => choisirPays(e.target.value)}>
              {pays.map((p) => (
                <option key={p.code} value={p.code}>
                  {nomPays(p.code, langue)}
                </option>
              ))}
            </select>
          </label>
          <label>
            {t('affaires.formulaire.devise')}
            <select
              value={devise}
              onChange={(e) => {
                setDevise(e.target.value);
                setDeviseSuit(false);
              }}
            >
              {devises.map((d) => (
                <option key={d} value={d}>
                  {d} · {nomDevise(d, langue)}
                </option>
              ))}
            </select>
            {deviseSuit && <small>{t('affaires.formulaire.deviseSuit')}</small>}
          </label>
        </div>
        <label>
          {t('affaires.formulaire.dateLimite')}
          <input type="date" value={date} onChange={(e) => setDate(e.target.value)} />
          <small>{t('affaires.formulaire.dateLimiteAide')}</small>
        </label>
        {mode !== 'modifier' && (
          <label>
            {t('affaires.formulaire.bibliotheque')}
            <select value={bibliotheque ?? ''} onChange={(e) => setBibliotheque(e.target.value || null)}>
              <option value="">{t('ressources.projet.aucune')}</option>
              {bibliotheques.choix.map((b) => (
                <option key={b.id} value={b.id}>
                  {[
                    nomDeBibliotheque(b.nom, t),
                    b.devise,
                    t(`ressources.bibliotheques.types.${b.type}`),
                    t('ressources.bibliotheques.couverture', { renseignes: b.renseignes, total: b.total }),
                  ].join(' · ')}
                </option>
              ))}
            </select>
            {bibliotheque === null && <small>{t('ressources.projet.aucuneAide')}</small>}
            {deviseBibliotheque && deviseBibliotheque !== devise && (
              <small className="avertissement" role="status">
                {t('affaires.formulaire.bibliothequeDevise', { bibliotheque: deviseBibliotheque, projet: devise })}
              </small>
            )}
          </label>
        )}
        {mode === 'creer' && (
          <fieldset>
            <legend>{t('affaires.formulaire.modele')}</legend>
            <div className="choix-modeles">
              {modeles
                .filter((m) => m.principal || plus)
                .map((m) => (
                  <label key={m.cle} className="choix">
                    <input type="radio" name="modele" value={m.cle} checked={modele === m.cle} onChange={() => setModele(m.cle)} />
                    <span>
                      {t(`modelesProjet.modeles.${m.cle}.nom`, { defaultValue: m.nom })}
                      <small>{t(`modelesProjet.modeles.${m.cle}.aide`, { defaultValue: m.aide })}</small>
                    </span>
                  </label>
                ))}
            </div>
            <button type="button" className="bouton-lien" onClick={() => setPlus((p) => !p)} aria-expanded={plus}>
              {t('modelesProjet.plus')}
            </button>
            {(plus || !modeleChoisi?.principal) && <p className="note">{t('modelesProjet.avertissement')}</p>}
            {modele === 'techniques' && (
              <fieldset>
                <legend>{t('modelesProjet.corps')}</legend>
                {modeleChoisi?.corps.map((c) => (
                  <label key={c} className="choix">
                    <input
                      type="checkbox"
                      checked={corps.includes(c)}
                      onChange={(e) => setCorps((l) => (e.target.checked ? [...l, c] : l.filter((x) => x !== c)))}
                    />
                    {t(`modelesProjet.lots.${c}`, { defaultValue: c })}
                  </label>
                ))}
                {corps.length === 0 && <small className="erreur">{t('modelesProjet.corpsRequis')}</small>}
              </fieldset>
            )}
            {modelesEntreprise.length > 0 && (
              <div className="choix-modeles">
                <div className="titre-groupe">{t('modelesProjet.entreprise')}</div>
                {modelesEntreprise.map((m) => (
                  <label key={m.id} className="choix">
                    <input
                      type="radio"
                      name="modele"
                      checked={modele === `entreprise:${m.id}`}
                      onChange={() => setModele(`entreprise:${m.id}`)}
                    />
                    <span dir="auto">{m.nom}</span>
                  </label>
                ))}
              </div>
            )}
            <p className="note">{t('modelesProjet.aideGroupe')}</p>
          </fieldset>
        )}
        {erreur && (
          <p className="erreur" role="alert">
            {erreur}
          </p>
        )}
        <div className="boutons">
          <button type="button" onClick={fermer}>
            {t('commun.annuler')}
          </button>
          <button type="submit" className="bouton-principal">
            {mode === 'creer'
              ? t('affaires.formulaire.creer')
              : mode === 'importer'
                ? t('affaires.formulaire.creerImporter')
                : t('affaires.formulaire.enregistrer')}
          </button>
        </div>
      </form>
    </div>
  );
}
