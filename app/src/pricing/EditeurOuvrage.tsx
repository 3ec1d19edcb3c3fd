// An ouvrage of the catalogue, opened from a poste's detail: designation,
// unit, lines of resources (quantity, loss), crew and daily output, and the
// dry cost the engine computes at the active library's prices. Changes go to
// the company's resources (their own undo history), never to the affaire.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication, useCompte } from '../cadre/contexte';
import { appliquerRessources, listeRessources, ouvrageEvalue, type MembreEquipe } from '../engine/pricing';
import { useMagasin } from '../engine/use-magasin';
import { nombreSaisi } from '../engine/core';
import { CalcError } from '../engine/erreurs';
import { formaterArgent, texteAEditer } from '../format';
import { GrilleComposition, useGrilleComposition } from './GrilleComposition';
import { iaDisponible } from '../imports/ia/service-import';
import { DialogueCompositionIA } from './composition-ia/DialogueCompositionIA';

function ChampTexte({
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
  useEffect(() => setTexte(valeur), [valeur]);
  return (
    <label className="champ-ouvrage">
      {libelle}
      <input
        value={texte}
        disabled={desactive}
        dir="auto"
        onChange={(e) => setTexte(e.target.value)}
        onBlur={() => texte.trim() !== valeur && enregistrer(texte.trim())}
      />
    </label>
  );
}

/** A crew member's number, read by the engine's typed-number reader. */
function NombreMembre({ valeur, desactive, enregistrer }: { valeur: string; desactive: boolean; enregistrer: (v: string) => void }) {
  const { t, i18n } = useTranslation();
  const { moteur } = useApplication();
  const [texte, setTexte] = useState(texteAEditer(valeur, i18n.language));
  const [invalide, setInvalide] = useState(false);
  useEffect(() => setTexte(texteAEditer(valeur, i18n.language)), [valeur, i18n.language]);
  const valider = () => {
    try {
      const v = nombreSaisi(moteur, texte) ?? '';
      setInvalide(false);
      if (v !== valeur) enregistrer(v);
    } catch (e) {
      if (!(e instanceof CalcError)) throw e;
      setInvalide(true);
    }
  };
  return (
    <span>
      ×{' '}
      <input
        className="nombre-membre"
        value={texte}
        dir="ltr"
        inputMode="decimal"
        size={4}
        disabled={desactive}
        aria-label={t('prix.ouvrageEditeur.nombre')}
        aria-invalid={invalide}
        onChange={(e) => {
          setTexte(e.target.value);
          setInvalide(false);
        }}
        onBlur={valider}
        onKeyDown={(e) => e.key === 'Enter' && valider()}
      />
      {invalide && <small className="erreur">{t('prix.nombreInvalide')}</small>}
    </span>
  );
}

export function EditeurOuvrage({ ouvrageId, devise, fermer }: { ouvrageId: string; devise: string; fermer: () => void }) {
  const { t, i18n } = useTranslation();
  const { espace, moteur, service } = useApplication();
  const { moi } = useCompte();
  const [composer, setComposer] = useState(false);
  const [ia, setIa] = useState(false);
  useEffect(() => {
    let actif = true;
    void iaDisponible(service).then((d) => actif && setIa(d));
    return () => {
      actif = false;
    };
  }, [service]);
  const lecture = moi?.organisation.role === 'lecteur';
  const ouvrage = useMagasin(espace, 'ressources', (e) => ouvrageEvalue(e, ouvrageId));
  const ressources = useMagasin(espace, 'ressources', (e) => listeRessources(e));
  const [rendement, setRendement] = useState('');
  const [erreurRendement, setErreurRendement] = useState(false);
  const dialogue = useRef<HTMLDivElement>(null);
  useEffect(() => setRendement(texteAEditer(ouvrage?.rendement ?? '', i18n.language)), [ouvrage?.rendement, i18n.language]);
  useEffect(() => dialogue.current?.focus(), []);

  const etat = useGrilleComposition({
    lignes: ouvrage?.lignes ?? [],
    ressources,
    devise,
    lectureSeule: lecture,
    modifier: (ligne, champs) =>
      appliquerRessources(espace, { operation: 'modifierLigne', arguments: { ouvrage: ouvrageId, ligne, champs } }),
  });
  if (!ouvrage) return null;
  const modifier = (champs: Record<string, unknown>) =>
    appliquerRessources(espace, { operation: 'modifierOuvrage', arguments: { id: ouvrageId, champs } });
  // The members as stored: what the view adds to them stays out.
  const equipe = (membres: MembreEquipe[]) => {
    const liste = membres.map((m) => ({ id: m.id, ressourceId: m.ressourceId, nombre: m.nombre }));
    appliquerRessources(espace, { operation: 'modifierEquipe', arguments: { ouvrage: ouvrageId, champs: { equipe: liste } } });
  };
  const membresPossibles = ressources.filter((r) => r.nature === 'main_oeuvre' || r.nature === 'materiel');
  const selection = etat.grille.selection;
  const validerRendement = () => {
    try {
      const v = nombreSaisi(moteur, rendement) ?? '';
      setErreurRendement(false);
      if (v !== ouvrage.rendement)
        appliquerRessources(espace, { operation: 'modifierEquipe', arguments: { ouvrage: ouvrageId, champs: { rendement: v } } });
    } catch (e) {
      if (!(e instanceof CalcError)) throw e;
      setErreurRendement(true);
    }
  };

  return (
    <div className="fond-modal" role="presentation" onMouseDown={(e) => e.target === e.currentTarget && fermer()}>
      <div
        ref={dialogue}
        className="dialogue dialogue-ouvrage"
        role="dialog"
        aria-modal="true"
        aria-label={t('prix.ouvrageEditeur.titre', { code: ouvrage.code })}
        tabIndex={-1}
        onKeyDown={(e) => e.key === 'Escape' && !etat.grille.pilote.enEdition() && fermer()}
      >
        <h2>{t('prix.ouvrageEditeur.titre', { code: ouvrage.code })}</h2>
        <p className="aide">{t('prix.ouvrageEditeur.aide')}</p>
        <div className="champs-ouvrage">
          <ChampTexte
            libelle={t('prix.ouvrageEditeur.designation')}
            valeur={ouvrage.designation}
            desactive={lecture}
            enregistrer={(v) => modifier({ designation: v })}
          />
          <ChampTexte
            libelle={t('prix.ouvrageEditeur.unite')}
            valeur={ouvrage.unite}
            desactive={lecture}
            enregistrer={(v) => modifier({ unite: v })}
          />
          <label className="champ-ouvrage">
            {t('prix.ouvrageEditeur.rendement')}
            <input
              value={rendement}
              dir="ltr"
              inputMode="decimal"
              disabled={lecture}
              aria-invalid={erreurRendement}
              onChange={(e) => {
                setRendement(e.target.value);
                setErreurRendement(false);
              }}
              onBlur={validerRendement}
              onKeyDown={(e) => e.key === 'Enter' && validerRendement()}
            />
            {erreurRendement && <small className="erreur">{t('prix.nombreInvalide')}</small>}
          </label>
        </div>
        {!lecture && (
          <div className="boutons">
            <button
              type="button"
              disabled={!ia}
              title={t(ia ? 'ressources.compositionIa.infobulle' : 'ressources.compositionIa.infobulleIndisponible')}
              onClick={() => setComposer(true)}
            >
              {t('ressources.compositionIa.bouton')}
            </button>
          </div>
        )}
        {composer && <DialogueCompositionIA ouvrageId={ouvrageId} fermer={() => setComposer(false)} />}
        <h3>{t('prix.ouvrageEditeur.equipe')}</h3>
        <ul className="equipe-ouvrage">
          {ouvrage.equipe.map((m, i) => (
            <li key={m.id}>
              <select
                value={m.ressourceId ?? ''}
                disabled={lecture}
                aria-label={t('prix.composition.colonnes.ressource')}
                onChange={(e) => equipe(ouvrage.equipe.map((x, j) => (j === i ? { ...x, ressourceId: e.target.value || null } : x)))}
              >
                <option value="">—</option>
                {membresPossibles.map((r) => (
                  <option key={r.id} value={r.id}>
                    {r.designation || r.code} · {r.unite}
                  </option>
                ))}
              </select>
              <NombreMembre
                valeur={m.nombre}
                desactive={lecture}
                enregistrer={(nombre) => equipe(ouvrage.equipe.map((x, j) => (j === i ? { ...x, nombre } : x)))}
              />
              {!lecture && (
                <button type="button" className="bouton-lien" onClick={() => equipe(ouvrage.equipe.filter((_, j) => j !== i))}>
                  {t('prix.ouvrageEditeur.retirerMembre')}
                </button>
              )}
              {m.uniteInvalide && <small className="avertissement">{t('prix.ouvrageEditeur.uniteTemps')}</small>}
            </li>
          ))}
        </ul>
        {!lecture && (
          <button
            type="button"
            className="bouton-lien"
            onClick={() => equipe([...ouvrage.equipe, { id: crypto.randomUUID(), ressourceId: null, nombre: '1' }])}
          >
            {t('prix.ouvrageEditeur.ajouterMembre')}
          </button>
        )}
        {!lecture && (
          <div className="barre-composition" role="toolbar" aria-label={t('prix.detail.composition')}>
            <button
              type="button"
              data-infobulle={t('prix.composition.ligneAide')}
              onClick={() =>
                appliquerRessources(espace, {
                  operation: 'ajouterLigne',
                  arguments: { ouvrage: ouvrageId, apres: selection?.rowId ?? null },
                })
              }
            >
              {t('prix.composition.ligne')}
            </button>
            <button
              type="button"
              aria-disabled={!selection}
              data-infobulle={selection ? t('prix.composition.supprimer') : t('prix.composition.selectionner')}
              onClick={() =>
                selection &&
                appliquerRessources(espace, { operation: 'supprimerLigne', arguments: { ouvrage: ouvrageId, ligne: selection.rowId } })
              }
            >
              {t('prix.composition.supprimer')}
            </button>
          </div>
        )}
        <GrilleComposition lignes={ouvrage.lignes} lectureSeule={lecture} etat={etat} />
        <p className="total-composition">
          {t('prix.detail.debourseUnite', { unite: ouvrage.unite })}{' '}
          <strong dir="ltr">{formaterArgent(ouvrage.total, devise, i18n.language)}</strong>
        </p>
        {ouvrage.lignesEnErreur > 0 && (
          <p className="avertissement">{t('prix.ouvrageEditeur.incomplet', { count: ouvrage.lignesEnErreur })}</p>
        )}
        <div className="boutons">
          <button type="button" className="bouton-principal" onClick={fermer}>
            {t('prix.ouvrageEditeur.fermer')}
          </button>
        </div>
      </div>
    </div>
  );
}
