// Quantities measured on an IFC model's meshes (web-ifc), per element instance
// number: volume, upward and downward areas, one side of the vertical faces,
// largest extent; in metres. Shared by the page's worker and the command-line
// tool's node script, so both measure alike. The engine decides what to do
// with these figures (exact profile quantities take precedence).
import * as WebIFC from 'web-ifc';

/** Opens web-ifc single-threaded; `localiser` maps its file names (web-ifc.wasm) to an address. */
export async function demarrerWebIfc(localiser) {
  const api = new WebIFC.IfcAPI();
  await api.Init(localiser, true);
  return api;
}

function nouveauxTotaux() {
  return {
    volume: 0,
    dessus: 0,
    dessous: 0,
    secteurs: new Float64Array(36),
    faces: [],
    min: [Infinity, Infinity, Infinity],
    max: [-Infinity, -Infinity, -Infinity],
  };
}

// Adds one placed geometry's triangles to the element's totals. The y axis is vertical.
function ajouterTriangles(t, sommets, indices, m) {
  const n = sommets.length / 6;
  const p = new Float64Array(n * 3);
  for (let i = 0; i < n; i++) {
    const x = sommets[i * 6],
      y = sommets[i * 6 + 1],
      z = sommets[i * 6 + 2];
    const px = m[0] * x + m[4] * y + m[8] * z + m[12];
    const py = m[1] * x + m[5] * y + m[9] * z + m[13];
    const pz = m[2] * x + m[6] * y + m[10] * z + m[14];
    p[i * 3] = px;
    p[i * 3 + 1] = py;
    p[i * 3 + 2] = pz;
    if (px < t.min[0]) t.min[0] = px;
    if (py < t.min[1]) t.min[1] = py;
    if (pz < t.min[2]) t.min[2] = pz;
    if (px > t.max[0]) t.max[0] = px;
    if (py > t.max[1]) t.max[1] = py;
    if (pz > t.max[2]) t.max[2] = pz;
  }
  for (let k = 0; k + 2 < indices.length; k += 3) {
    const a = indices[k] * 3,
      b = indices[k + 1] * 3,
      c = indices[k + 2] * 3;
    if (a + 2 >= p.length || b + 2 >= p.length || c + 2 >= p.length) continue;
    const ax = p[a],
      ay = p[a + 1],
      az = p[a + 2];
    const bx = p[b],
      by = p[b + 1],
      bz = p[b + 2];
    const cx = p[c],
      cy = p[c + 1],
      cz = p[c + 2];
    t.volume += (ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx)) / 6;
    const ux = bx - ax,
      uy = by - ay,
      uz = bz - az,
      vx = cx - ax,
      vy = cy - ay,
      vz = cz - az;
    const nx = uy * vz - uz * vy,
      ny = uz * vx - ux * vz,
      nz = ux * vy - uy * vx;
    const norme = Math.hypot(nx, ny, nz);
    if (norme < 1e-12) continue;
    const aire = norme / 2;
    const vertical = ny / norme;
    if (vertical > 0.1) t.dessus += aire;
    else if (vertical < -0.9) t.dessous += aire;
    if (vertical > -0.1 && vertical < 0.1) {
      const angle = ((Math.atan2(nz, nx) * 180) / Math.PI + 360) % 180;
      t.secteurs[Math.round(angle / 5) % 36] += aire;
      t.faces.push(nx / norme, nz / norme, aire);
    }
  }
}

function quantitesDe(t) {
  let meilleur = 0;
  for (let s = 1; s < 36; s++) if (t.secteurs[s] > t.secteurs[meilleur]) meilleur = s;
  const theta = (meilleur * 5 * Math.PI) / 180;
  const dx = Math.cos(theta),
    dz = Math.sin(theta);
  let laterale = 0;
  for (let i = 0; i < t.faces.length; i += 3) {
    const norme = Math.hypot(t.faces[i], t.faces[i + 1]);
    if (norme > 0 && Math.abs((t.faces[i] * dx + t.faces[i + 1] * dz) / norme) > 0.95) laterale += t.faces[i + 2];
  }
  const longueur = Number.isFinite(t.min[0]) ? Math.max(t.max[0] - t.min[0], t.max[1] - t.min[1], t.max[2] - t.min[2]) : 0;
  const texte = (x) => (Number.isFinite(x) && x > 0 ? x.toFixed(6) : undefined);
  const q = {};
  for (const [nom, valeur] of [
    ['volume', Math.abs(t.volume)],
    ['surfaceDessus', t.dessus],
    ['surfaceDessous', t.dessous],
    ['surfaceLaterale', laterale / 2],
    ['longueur', longueur],
  ]) {
    const v = texte(valeur);
    if (v !== undefined) q[nom] = v;
  }
  return q;
}

/**
 * Measures every element of the model (bytes): {instance number: {volume, surfaceDessus, …}} as decimal texts.
 * Throws when web-ifc cannot open the model.
 */
export function mesurerMaillages(api, octets) {
  const modele = api.OpenModel(octets, { COORDINATE_TO_ORIGIN: true });
  if (modele < 0) throw new Error('modèle non ouvert');
  const totaux = new Map();
  const parcourir = (mesh) => {
    let t = totaux.get(mesh.expressID);
    if (!t) totaux.set(mesh.expressID, (t = nouveauxTotaux()));
    const n = mesh.geometries.size();
    for (let i = 0; i < n; i++) {
      const placee = mesh.geometries.get(i);
      const g = api.GetGeometry(modele, placee.geometryExpressID);
      try {
        const sommets = api.GetVertexArray(g.GetVertexData(), g.GetVertexDataSize());
        const indices = api.GetIndexArray(g.GetIndexData(), g.GetIndexDataSize());
        ajouterTriangles(t, sommets, indices, placee.flatTransformation);
      } finally {
        g.delete();
      }
    }
  };
  try {
    api.StreamAllMeshes(modele, parcourir);
    api.StreamAllMeshesWithTypes(modele, [WebIFC.IFCSPACE], parcourir);
  } finally {
    api.CloseModel(modele);
  }
  const resultat = {};
  for (const [id, t] of totaux) resultat[id] = quantitesDe(t);
  return resultat;
}

/**
 * The meshes of every element placed in the world, for drawing: [{globalId, positions, indices}], or null
 * when the model has more than `trianglesMax` triangles.
 */
export function maillagesPlaces(api, octets, trianglesMax) {
  const modele = api.OpenModel(octets, { COORDINATE_TO_ORIGIN: true });
  if (modele < 0) throw new Error('modèle non ouvert');
  const parties = new Map();
  let triangles = 0;
  let trop = false;
  const parcourir = (mesh) => {
    if (trop) return;
    let p = parties.get(mesh.expressID);
    if (!p) parties.set(mesh.expressID, (p = { positions: [], indices: [], sommets: 0 }));
    const n = mesh.geometries.size();
    for (let i = 0; i < n && !trop; i++) {
      const placee = mesh.geometries.get(i);
      const g = api.GetGeometry(modele, placee.geometryExpressID);
      try {
        const sommets = api.GetVertexArray(g.GetVertexData(), g.GetVertexDataSize());
        const indices = api.GetIndexArray(g.GetIndexData(), g.GetIndexDataSize());
        triangles += indices.length / 3;
        if (triangles > trianglesMax) {
          trop = true;
          break;
        }
        const m = placee.flatTransformation;
        const positions = new Float32Array((sommets.length / 6) * 3);
        for (let k = 0; k < sommets.length / 6; k++) {
          const x = sommets[k * 6],
            y = sommets[k * 6 + 1],
            z = sommets[k * 6 + 2];
          positions[k * 3] = m[0] * x + m[4] * y + m[8] * z + m[12];
          positions[k * 3 + 1] = m[1] * x + m[5] * y + m[9] * z + m[13];
          positions[k * 3 + 2] = m[2] * x + m[6] * y + m[10] * z + m[14];
        }
        p.positions.push(positions);
        p.indices.push(Uint32Array.from(indices, (v) => v + p.sommets));
        p.sommets += positions.length / 3;
      } finally {
        g.delete();
      }
    }
  };
  let elements = null;
  try {
    api.StreamAllMeshes(modele, parcourir);
    if (!trop) {
      elements = [];
      for (const [id, p] of parties) {
        const ligne = api.GetLine(modele, id);
        const globalId = ligne?.GlobalId?.value;
        if (typeof globalId !== 'string' || p.positions.length === 0) continue;
        elements.push({ globalId, positions: concatener(p.positions, Float32Array), indices: concatener(p.indices, Uint32Array) });
      }
    }
  } finally {
    api.CloseModel(modele);
  }
  return elements;
}

function concatener(morceaux, Type) {
  const tout = new Type(morceaux.reduce((n, m) => n + m.length, 0));
  let debut = 0;
  for (const m of morceaux) {
    tout.set(m, debut);
    debut += m.length;
  }
  return tout;
}
