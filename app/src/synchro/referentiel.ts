// The base catalogue on the service: the organisation's attachments with
// their market references, candidates and proposals for a resource, the
// universal search, attach and detach. Calls that need resources created a
// moment ago push the pending document sync first.
import type { DecimalTexte } from '../engine/types';
import type { Nature } from '../engine/pricing';
import type { ClientService } from './service';

export interface ReferenceMarche {
  devise: string;
  mediane: DecimalTexte;
  p25: DecimalTexte;
  p75: DecimalTexte;
  nbOrganisations: number;
  confiance: 'forte' | 'moyenne' | 'faible';
}

export interface Rattachement {
  ressourceId: string;
  ressourceRefId: string;
  code: string;
  designation: string;
  unite: string;
  /** How many reference units make one unit of the resource. */
  facteurUnite: DecimalTexte;
  reference?: ReferenceMarche;
}

export interface ArticleBase {
  ressourceRefId: string;
  code: string;
  designation: string;
  nature: Nature;
  unite: string;
  /** Candidates only: 0 to 1, and the proposed factor. */
  score?: number;
  facteur?: string | null;
  /** Search results only. */
  reference?: ReferenceMarche | null;
}

export interface PropositionRattachement {
  ressourceId: string;
  source: 'similarite' | 'ia';
  candidat: ArticleBase;
  justification?: string;
}

interface Envois {
  attendreEnvois?(): Promise<void>;
}

export class Referentiel {
  constructor(
    private readonly service: ClientService,
    private readonly synchro: Envois,
  ) {}

  private async pousser(): Promise<void> {
    await this.synchro.attendreEnvois?.();
  }

  /** Whether the service has an AI provider; false when it cannot be asked. */
  async iaDisponible(): Promise<boolean> {
    try {
      return (await this.service.json<{ disponible?: boolean }>('GET', '/ia')).disponible === true;
    } catch {
      return false;
    }
  }

  async rattachements(): Promise<Rattachement[]> {
    return (await this.service.json<{ rattachements: Rattachement[] }>('GET', '/rattachements')).rattachements;
  }

  async candidats(ressourceId: string, texte: string): Promise<ArticleBase[]> {
    await this.pousser();
    const q = texte.trim();
    const chemin = `/rattachements/candidats?ressourceId=${encodeURIComponent(ressourceId)}${q ? `&q=${encodeURIComponent(q)}` : ''}`;
    return (await this.service.json<{ candidats: ArticleBase[] }>('GET', chemin)).candidats;
  }

  async propositions(ia: boolean): Promise<{ propositions: PropositionRattachement[]; erreurIa: boolean }> {
    await this.pousser();
    const r = await this.service.json<{ propositions: PropositionRattachement[]; erreurIa?: boolean }>(
      'GET',
      `/rattachements/propositions${ia ? '?ia=1' : ''}`,
    );
    return { propositions: r.propositions, erreurIa: r.erreurIa === true };
  }

  async rechercher(texte: string, nature: Nature | null): Promise<ArticleBase[]> {
    const chemin = `/catalogue/universel?q=${encodeURIComponent(texte)}${nature ? `&nature=${nature}` : ''}`;
    return (await this.service.json<{ resultats: ArticleBase[] }>('GET', chemin)).resultats;
  }

  async rattacher(ressourceId: string, ressourceRefId: string, facteurUnite: string): Promise<void> {
    await this.pousser();
    await this.service.json('PUT', `/rattachements/${encodeURIComponent(ressourceId)}`, { ressourceRefId, facteurUnite });
  }

  async detacher(ressourceId: string): Promise<void> {
    await this.service.json('DELETE', `/rattachements/${encodeURIComponent(ressourceId)}`);
  }
}

/** A factor as the attach dialog accepts it: 1 to 12 digits, an optional point and 1 to 8 digits, above zero. */
export function facteurValide(texte: string): boolean {
  return /^\d{1,12}(\.\d{1,8})?$/.test(texte) && /[1-9]/.test(texte);
}
