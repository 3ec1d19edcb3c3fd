// The engine's errors and diagnostics, worded from their code and parameters.
// `codes` mirrors the engine's message table (codes-moteur.json): the French
// texts are the engine's own. `valeurs` words the parameters that name a
// thing of the product (a node type, a dimension, a K field).
export const erreursFr = {
  codes: {
    argument: {
      pasUnObjet: 'les arguments doivent être un objet JSON',
      manquant: 'argument manquant : {{nom}}',
      texteAttendu: 'argument textuel attendu : {{nom}}',
      nonEntier: 'argument non entier : {{nom}}',
      entierPositifAttendu: 'entier positif attendu : {{nom}}',
    },
    operation: {
      inconnue: 'opération inconnue : {{operation}}',
      metreInconnue: 'opération de métré inconnue : {{operation}}',
      ressourcesInconnue: 'opération de ressources inconnue : {{operation}}',
      prixInconnue: 'opération de prix inconnue : {{operation}}',
      compositionInconnue: 'action de composition inconnue : {{action}}',
    },
    json: { invalide: 'JSON invalide (position {{position}}) : {{detail}}' },
    vecteur: { arrondiInconnu: 'unknown rounding mode {{mode}}' },
    magasin: {
      inconnu: 'magasin inconnu : {{magasin}}',
      sansHistorique: 'magasin sans historique par affaire : {{magasin}}',
    },
    modele: { inconnu: 'modèle inconnu : {{modele}}', nomVide: 'nom du modèle vide' },
    synchro: {
      reponseAttendue: 'réponse du service attendue',
      statutInvalide: 'statut de réponse invalide',
      corpsJointAttendu: 'corps joint attendu',
      sessionAttendue: 'session attendue',
    },
    nombre: {
      invalide: 'Nombre invalide : {{valeur}}',
      decimalVide: 'Valeur décimale vide',
      decimalInvalide: 'Valeur décimale invalide : {{valeur}}',
      decimalesInvalides: 'Nombre de décimales invalide : {{valeur}}',
      pasArrondi: "Le pas d'arrondi doit être strictement positif",
    },
    formule: {
      vide: 'Formule vide',
      incomplete: 'Formule incomplète',
      caractereNonAutorise: 'Caractère non autorisé : {{caractere}}',
      symboleInattendu: 'Symbole inattendu : {{symbole}}',
      parentheseManquante: 'Parenthèse fermante manquante',
      divisionParZero: 'Division par zéro',
    },
    lettres: { entierPositif: "Seul un entier positif s'écrit en lettres" },
    metre: {
      invalide: 'métré invalide : {{raison}}',
      placement: 'Un {{type}} ne peut pas être placé ici',
      noeudInconnu: 'Noeud inconnu : {{id}}',
    },
    quantite: { dimensionManquante: 'Dimension manquante : {{dimension}}' },
    k: {
      champNegatif: '{{champ}} ne peut pas être négatif',
      denominateur: 'FG + FA + A + B doit rester strictement inférieur à 100 % du prix de vente',
      nonPositif: 'K doit être strictement positif',
      valeurManquante: 'Valeur manquante',
      valeurNegative: 'Valeur négative : {{valeur}}',
    },
    equipe: {
      heuresParJour: 'Heures par jour invalide : {{valeur}}',
      rendement: 'Rendement invalide : {{valeur}}',
      uniteDeTemps: 'Unité de temps attendue (h ou j) : {{unite}}',
    },
    dqe: {
      quantiteNegative: "La quantité d'un poste ne peut pas être négative",
      tvaNegative: 'Le taux de TVA ne peut pas être négatif',
    },
    quantite_nulle: 'Quantité nulle ou absente',
    dimension_inutile: "Dimension saisie que l'unité n'utilise pas : l'unité est-elle la bonne ?",
    sans_prix: "Ni ouvrage ni déboursé sec : le poste n'a pas de prix",
    main_oeuvre_elevee: "Main-d'œuvre : {{valeur}} % du déboursé sec",
    marge_negative: 'Marge négative : {{valeur}} %',
    marge_faible: 'Marge faible : {{valeur}} %',
    erreur: { autre: '{{message}}' },
  },
  valeurs: {
    type: { lot: 'lot', poste: 'poste', ligne: 'ligne' },
    dimension: { nombre: 'nombre', longueur: 'longueur', largeur: 'largeur', hauteur: 'hauteur' },
    champ: {
      fraisChantier: 'Frais de chantier',
      fraisGeneraux: 'Frais généraux',
      fraisAdministratifs: 'Frais administratifs',
      aleas: 'Aléas',
      benefice: 'Bénéfice',
    },
  },
};

export type DictionnaireErreurs = typeof erreursFr;

export const erreursEn: DictionnaireErreurs = {
  codes: {
    argument: {
      pasUnObjet: 'the arguments must be a JSON object',
      manquant: 'missing argument: {{nom}}',
      texteAttendu: 'text argument expected: {{nom}}',
      nonEntier: 'argument is not an integer: {{nom}}',
      entierPositifAttendu: 'positive integer expected: {{nom}}',
    },
    operation: {
      inconnue: 'unknown operation: {{operation}}',
      metreInconnue: 'unknown take-off operation: {{operation}}',
      ressourcesInconnue: 'unknown resources operation: {{operation}}',
      prixInconnue: 'unknown pricing operation: {{operation}}',
      compositionInconnue: 'unknown build-up action: {{action}}',
    },
    json: { invalide: 'invalid JSON (position {{position}}): {{detail}}' },
    vecteur: { arrondiInconnu: 'unknown rounding mode {{mode}}' },
    magasin: {
      inconnu: 'unknown store: {{magasin}}',
      sansHistorique: 'store without per-job history: {{magasin}}',
    },
    modele: { inconnu: 'unknown template: {{modele}}', nomVide: 'the template name is empty' },
    synchro: {
      reponseAttendue: 'a service response was expected',
      statutInvalide: 'invalid response status',
      corpsJointAttendu: 'an attached body was expected',
      sessionAttendue: 'a session was expected',
    },
    nombre: {
      invalide: 'Invalid number: {{valeur}}',
      decimalVide: 'Empty decimal value',
      decimalInvalide: 'Invalid decimal value: {{valeur}}',
      decimalesInvalides: 'Invalid number of decimals: {{valeur}}',
      pasArrondi: 'The rounding step must be greater than zero',
    },
    formule: {
      vide: 'Empty formula',
      incomplete: 'Incomplete formula',
      caractereNonAutorise: 'Character not allowed: {{caractere}}',
      symboleInattendu: 'Unexpected symbol: {{symbole}}',
      parentheseManquante: 'Missing closing parenthesis',
      divisionParZero: 'Division by zero',
    },
    lettres: { entierPositif: 'Only a positive whole number can be written in words' },
    metre: {
      invalide: 'invalid take-off: {{raison}}',
      placement: 'Cannot place {{type}} here',
      noeudInconnu: 'Unknown node: {{id}}',
    },
    quantite: { dimensionManquante: 'Missing dimension: {{dimension}}' },
    k: {
      champNegatif: '{{champ}} cannot be negative',
      denominateur: 'General overheads + administrative costs + contingencies + profit must stay below 100 % of the selling price',
      nonPositif: 'K must be greater than zero',
      valeurManquante: 'Missing value',
      valeurNegative: 'Negative value: {{valeur}}',
    },
    equipe: {
      heuresParJour: 'Invalid hours per day: {{valeur}}',
      rendement: 'Invalid output rate: {{valeur}}',
      uniteDeTemps: 'Time unit expected (h or d): {{unite}}',
    },
    dqe: {
      quantiteNegative: 'An item quantity cannot be negative',
      tvaNegative: 'The VAT rate cannot be negative',
    },
    quantite_nulle: 'Zero or missing quantity',
    dimension_inutile: 'A dimension is entered that the unit does not use: is the unit right?',
    sans_prix: 'Neither a build-up nor a direct cost: the item has no price',
    main_oeuvre_elevee: 'Labour: {{valeur}} % of the direct cost',
    marge_negative: 'Negative margin: {{valeur}} %',
    marge_faible: 'Low margin: {{valeur}} %',
    erreur: { autre: '{{message}}' },
  },
  valeurs: {
    type: { lot: 'a lot', poste: 'an item', ligne: 'a measurement line' },
    dimension: { nombre: 'number', longueur: 'length', largeur: 'width', hauteur: 'height' },
    champ: {
      fraisChantier: 'Site overheads',
      fraisGeneraux: 'General overheads',
      fraisAdministratifs: 'Administrative costs',
      aleas: 'Contingencies',
      benefice: 'Profit',
    },
  },
};

export const erreursAr: DictionnaireErreurs = {
  codes: {
    argument: {
      pasUnObjet: 'يجب أن تكون الوسائط كائن JSON',
      manquant: 'وسيط مفقود: {{nom}}',
      texteAttendu: 'يُنتظر وسيط نصي: {{nom}}',
      nonEntier: 'وسيط غير صحيح: {{nom}}',
      entierPositifAttendu: 'يُنتظر عدد صحيح موجب: {{nom}}',
    },
    operation: {
      inconnue: 'عملية غير معروفة: {{operation}}',
      metreInconnue: 'عملية قياس غير معروفة: {{operation}}',
      ressourcesInconnue: 'عملية موارد غير معروفة: {{operation}}',
      prixInconnue: 'عملية تسعير غير معروفة: {{operation}}',
      compositionInconnue: 'إجراء تركيب غير معروف: {{action}}',
    },
    json: { invalide: 'JSON غير صالح (الموضع {{position}}): {{detail}}' },
    vecteur: { arrondiInconnu: 'نمط تقريب غير معروف: {{mode}}' },
    magasin: {
      inconnu: 'مخزن غير معروف: {{magasin}}',
      sansHistorique: 'مخزن بلا سجل لكل مشروع: {{magasin}}',
    },
    modele: { inconnu: 'نموذج غير معروف: {{modele}}', nomVide: 'اسم النموذج فارغ' },
    synchro: {
      reponseAttendue: 'يُنتظر رد من الخدمة',
      statutInvalide: 'حالة رد غير صالحة',
      corpsJointAttendu: 'يُنتظر محتوى مرفق',
      sessionAttendue: 'تُنتظر جلسة',
    },
    nombre: {
      invalide: 'عدد غير صالح: {{valeur}}',
      decimalVide: 'قيمة عشرية فارغة',
      decimalInvalide: 'قيمة عشرية غير صالحة: {{valeur}}',
      decimalesInvalides: 'عدد منازل عشرية غير صالح: {{valeur}}',
      pasArrondi: 'يجب أن تكون خطوة التقريب أكبر من صفر',
    },
    formule: {
      vide: 'صيغة فارغة',
      incomplete: 'صيغة ناقصة',
      caractereNonAutorise: 'حرف غير مسموح به: {{caractere}}',
      symboleInattendu: 'رمز غير متوقع: {{symbole}}',
      parentheseManquante: 'قوس إغلاق مفقود',
      divisionParZero: 'قسمة على صفر',
    },
    lettres: { entierPositif: 'لا يُكتب بالحروف إلا عدد صحيح موجب' },
    metre: {
      invalide: 'قياس غير صالح: {{raison}}',
      placement: 'لا يمكن وضع {{type}} هنا',
      noeudInconnu: 'عنصر غير معروف: {{id}}',
    },
    quantite: { dimensionManquante: 'بُعد مفقود: {{dimension}}' },
    k: {
      champNegatif: 'لا يمكن أن تكون قيمة {{champ}} سالبة',
      denominateur: 'يجب أن يبقى مجموع المصاريف العامة والإدارية والطوارئ والربح أقل من 100 % من سعر البيع',
      nonPositif: 'يجب أن يكون المعامل K أكبر من صفر',
      valeurManquante: 'قيمة مفقودة',
      valeurNegative: 'قيمة سالبة: {{valeur}}',
    },
    equipe: {
      heuresParJour: 'عدد ساعات اليوم غير صالح: {{valeur}}',
      rendement: 'مردود غير صالح: {{valeur}}',
      uniteDeTemps: 'تُنتظر وحدة زمن (h أو j): {{unite}}',
    },
    dqe: {
      quantiteNegative: 'لا يمكن أن تكون كمية البند سالبة',
      tvaNegative: 'لا يمكن أن تكون نسبة ضريبة القيمة المضافة سالبة',
    },
    quantite_nulle: 'الكمية صفر أو غير موجودة',
    dimension_inutile: 'أُدخل بُعد لا تستعمله الوحدة: هل الوحدة صحيحة؟',
    sans_prix: 'لا تركيب سعر ولا تكلفة مباشرة: البند بلا سعر',
    main_oeuvre_elevee: 'اليد العاملة: {{valeur}} % من التكلفة المباشرة',
    marge_negative: 'هامش سالب: {{valeur}} %',
    marge_faible: 'هامش ضعيف: {{valeur}} %',
    erreur: { autre: '{{message}}' },
  },
  valeurs: {
    type: { lot: 'حصة', poste: 'بند', ligne: 'سطر قياس' },
    dimension: { nombre: 'العدد', longueur: 'الطول', largeur: 'العرض', hauteur: 'الارتفاع' },
    champ: {
      fraisChantier: 'مصاريف الورشة',
      fraisGeneraux: 'المصاريف العامة',
      fraisAdministratifs: 'المصاريف الإدارية',
      aleas: 'الطوارئ',
      benefice: 'الربح',
    },
  },
};
