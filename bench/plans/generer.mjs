// A deterministic ASCII DXF of about the given size (50 MB by default): a grid
// of apartments in millimetres on twelve layers: walls as lines and open
// polylines, rooms as closed bulged polylines with their hatches, door and
// window inserts, arcs, circles, texts. Written as AutoCAD writes R2000 files.
//
//   node bench/plans/generer.mjs FICHIER [MEGAOCTETS]
import { createWriteStream } from "node:fs";

export async function generer(chemin, megaoctets = 50) {
  const cible = megaoctets * 1024 * 1024;
  const sortie = createWriteStream(chemin);
  let taille = 0;
  let morceau = [];
  const ecrire = async (texte) => {
    morceau.push(texte);
    taille += texte.length;
    if (morceau.length >= 2000) {
      if (!sortie.write(morceau.join("")))
        await new Promise((r) => sortie.once("drain", r));
      morceau = [];
    }
  };
  const paires = (p) =>
    p.map(([c, v]) => `${String(c).padStart(3)}\n${v}\n`).join("");
  await ecrire(
    paires([
      [0, "SECTION"],
      [2, "HEADER"],
      [9, "$ACADVER"],
      [1, "AC1015"],
      [9, "$INSUNITS"],
      [70, 4],
      [0, "ENDSEC"],
      [0, "SECTION"],
      [2, "BLOCKS"],
      [0, "BLOCK"],
      [2, "P90"],
      [10, 0],
      [20, 0],
      [0, "LINE"],
      [8, "0"],
      [10, 0],
      [20, 0],
      [11, 900],
      [21, 0],
      [0, "ARC"],
      [8, "0"],
      [10, 0],
      [20, 0],
      [40, 900],
      [50, 0],
      [51, 90],
      [0, "ENDBLK"],
      [0, "BLOCK"],
      [2, "F120"],
      [10, 0],
      [20, 0],
      [0, "LINE"],
      [8, "0"],
      [10, 0],
      [20, 0],
      [11, 1200],
      [21, 0],
      [0, "ENDBLK"],
      [0, "ENDSEC"],
      [0, "SECTION"],
      [2, "ENTITIES"],
    ]),
  );
  const f = (x) => x.toFixed(4);
  let n = 0;
  for (let k = 0; taille < cible; k++) {
    const ox = (k % 200) * 12000;
    const oy = Math.floor(k / 200) * 9000;
    const e = [];
    for (let i = 0; i < 6; i++)
      e.push(
        [0, "LINE"],
        [8, "MURS"],
        [10, f(ox + i * 2000)],
        [20, f(oy)],
        [11, f(ox + i * 2000)],
        [21, f(oy + 8000)],
      );
    e.push(
      [0, "LWPOLYLINE"],
      [8, "CLOISONS"],
      [90, 3],
      [70, 0],
      [10, f(ox)],
      [20, f(oy + 4000)],
      [10, f(ox + 5000)],
      [20, f(oy + 4000)],
      [10, f(ox + 5000)],
      [20, f(oy + 6000)],
    );
    e.push(
      [0, "LWPOLYLINE"],
      [8, "PIECES"],
      [90, 4],
      [70, 1],
      [10, f(ox + 100)],
      [20, f(oy + 100)],
      [42, "0.2"],
      [10, f(ox + 3900)],
      [20, f(oy + 100)],
      [10, f(ox + 3900)],
      [20, f(oy + 3900)],
      [10, f(ox + 100)],
      [20, f(oy + 3900)],
    );
    e.push(
      [0, "HATCH"],
      [8, "CARRELAGE"],
      [10, 0],
      [20, 0],
      [30, 0],
      [2, "ANSI31"],
      [70, 0],
      [71, 0],
      [91, 2],
      [92, 3],
      [72, 0],
      [73, 1],
      [93, 4],
      [10, f(ox + 4100)],
      [20, f(oy + 100)],
      [10, f(ox + 7900)],
      [20, f(oy + 100)],
      [10, f(ox + 7900)],
      [20, f(oy + 3900)],
      [10, f(ox + 4100)],
      [20, f(oy + 3900)],
      [97, 0],
      [92, 2],
      [72, 0],
      [73, 1],
      [93, 4],
      [10, f(ox + 5000)],
      [20, f(oy + 1000)],
      [10, f(ox + 5500)],
      [20, f(oy + 1000)],
      [10, f(ox + 5500)],
      [20, f(oy + 1500)],
      [10, f(ox + 5000)],
      [20, f(oy + 1500)],
      [97, 0],
      [75, 1],
      [76, 1],
      [98, 0],
    );
    e.push(
      [0, "INSERT"],
      [8, "PORTES"],
      [2, "P90"],
      [10, f(ox + 2000)],
      [20, f(oy + 50)],
      [50, 90],
    );
    e.push(
      [0, "INSERT"],
      [8, "FENETRES"],
      [2, "F120"],
      [10, f(ox + 8000)],
      [20, f(oy + 8000)],
      [70, 2],
      [44, 1500],
    );
    e.push(
      [0, "ARC"],
      [8, "MURS"],
      [10, f(ox + 10000)],
      [20, f(oy + 2000)],
      [40, 1000],
      [50, 0],
      [51, 180],
    );
    e.push(
      [0, "CIRCLE"],
      [8, "POTEAUX"],
      [10, f(ox + 11000)],
      [20, f(oy + 8500)],
      [40, 200],
    );
    e.push(
      [0, "TEXT"],
      [8, "TEXTES"],
      [10, f(ox + 500)],
      [20, f(oy + 500)],
      [40, 200],
      [1, `Chambre ${k % 40}`],
    );
    e.push(
      [0, "LINE"],
      [8, "COTATIONS"],
      [10, f(ox)],
      [20, f(oy - 500)],
      [11, f(ox + 12000)],
      [21, f(oy - 500)],
    );
    await ecrire(paires(e));
    n++;
  }
  await ecrire(
    paires([
      [0, "ENDSEC"],
      [0, "EOF"],
    ]),
  );
  sortie.write(morceau.join(""));
  await new Promise((r) => sortie.end(r));
  return { appartements: n, octets: taille };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const r = await generer(process.argv[2], Number(process.argv[3] ?? 50));
  console.log(
    `${r.appartements} apartments, ${(r.octets / 1048576).toFixed(1)} MB`,
  );
}
