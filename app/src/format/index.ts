// Every number and date the page shows, in the interface language (fr, en,
// ar). Values arrive as decimal text from the engine and are laid out on the
// text itself: never through a binary number.
export { dateHeure, dateMoyenne, joursRelatifs, tempsEcoule } from './dates';
export {
  arrondirTexte,
  formaterArgent,
  formaterDecimal,
  formaterFixe,
  formaterMontant,
  formaterMontantImprime,
  formaterPourcentage,
  formaterQuantite,
  texteAEditer,
} from './nombres';
