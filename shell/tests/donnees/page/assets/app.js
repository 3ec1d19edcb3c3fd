export const valeur = "été";
