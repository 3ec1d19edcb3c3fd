#!/usr/bin/env python3
"""Writes a generated IFC4 building model of about the asked size (MB): storeys
of walls with their quantity sets and layered materials, slabs, beams and
columns of parametric profiles, doors of a few types. Deterministic."""
import sys

def main():
    chemin, mega = sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 100
    cible = int(mega * 1_000_000)
    n = [0]
    lignes = []
    taille = [0]

    def inst(texte):
        n[0] += 1
        ligne = f"#{n[0]}={texte};\n"
        lignes.append(ligne)
        taille[0] += len(ligne)
        return n[0]

    def gid(i):
        return f"'{i:022d}'"

    tete = ("ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('ViewDefinition [DesignTransferView]'),'2;1');\n"
            "FILE_NAME('banc.ifc','2026-01-01T00:00:00',('banc'),('banc'),'','','');\n"
            "FILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n")
    longueur = inst("IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.)")
    unites = inst(f"IFCUNITASSIGNMENT((#{longueur}))")
    origine = inst("IFCCARTESIANPOINT((0.,0.,0.))")
    z = inst("IFCDIRECTION((0.,0.,1.))")
    x = inst("IFCDIRECTION((1.,0.,0.))")
    y = inst("IFCDIRECTION((0.,1.,0.))")
    axes = inst(f"IFCAXIS2PLACEMENT3D(#{origine},#{z},#{x})")
    contexte = inst(f"IFCGEOMETRICREPRESENTATIONCONTEXT($,'Model',3,1.E-05,#{axes},$)")
    projet = inst(f"IFCPROJECT({gid(1)},$,'Banc',$,$,$,$,(#{contexte}),#{unites})")
    placement0 = inst(f"IFCLOCALPLACEMENT($,#{axes})")
    batiment = inst(f"IFCBUILDING({gid(2)},$,'Bâtiment',$,$,#{placement0},$,$,.ELEMENT.,$,$,$)")
    inst(f"IFCRELAGGREGATES({gid(3)},$,$,$,#{projet},(#{batiment}))")
    brique = inst("IFCMATERIAL('Brique',$,$)")
    couche = inst(f"IFCMATERIALLAYER(#{brique},200.,$,$,$,$,$)")
    jeu = inst(f"IFCMATERIALLAYERSET((#{couche}),'Mur 20',$)")
    beton = inst("IFCMATERIAL('Béton C25/30',$,$)")
    types = [inst(f"IFCDOORTYPE({gid(10 + k)},$,'Porte {k}',$,$,$,$,$,$,.DOOR.,.SINGLE_SWING_LEFT.,.F.,$)") for k in range(4)]
    g = 100
    etage = 0
    while taille[0] < cible:
        placement = inst(f"IFCLOCALPLACEMENT(#{placement0},#{axes})")
        niveau = inst(f"IFCBUILDINGSTOREY({gid(g)},$,'Niveau {etage}',$,$,#{placement},$,$,.ELEMENT.,{etage * 3000}.)")
        g += 1
        inst(f"IFCRELAGGREGATES({gid(g)},$,$,$,#{batiment},(#{niveau}))")
        g += 1
        contenus, murs, portes = [], [], {t: [] for t in types}
        for i in range(400):
            if taille[0] >= cible:
                break
            profil = inst(f"IFCRECTANGLEPROFILEDEF(.AREA.,$,$,{4000 + i % 7 * 250}.,200.)")
            solide = inst(f"IFCEXTRUDEDAREASOLID(#{profil},$,#{z},3000.)")
            rep = inst(f"IFCSHAPEREPRESENTATION(#{contexte},'Body','SweptSolid',(#{solide}))")
            forme = inst(f"IFCPRODUCTDEFINITIONSHAPE($,$,(#{rep}))")
            mur = inst(f"IFCWALL({gid(g)},$,'Mur {etage}-{i}',$,$,#{placement},#{forme},$,.STANDARD.)")
            g += 1
            q = [inst(f"IFCQUANTITYLENGTH('Width',$,$,200.,$)"),
                 inst(f"IFCQUANTITYAREA('NetSideArea',$,$,{(4000 + i % 7 * 250) * 3 / 1000:.3f},$)"),
                 inst(f"IFCQUANTITYVOLUME('NetVolume',$,$,{(4000 + i % 7 * 250) * 0.6 / 1000:.4f},$)")]
            eq = inst(f"IFCELEMENTQUANTITY({gid(g)},$,'Qto_WallBaseQuantities',$,$,({','.join(f'#{k}' for k in q)}))")
            g += 1
            inst(f"IFCRELDEFINESBYPROPERTIES({gid(g)},$,$,$,(#{mur}),#{eq})")
            g += 1
            murs.append(mur)
            contenus.append(mur)
            if i % 4 == 0:
                ipe = inst("IFCISHAPEPROFILEDEF(.AREA.,'IPE300',$,150.,300.,7.1,10.7,15.,$,$)")
                s = inst(f"IFCEXTRUDEDAREASOLID(#{ipe},$,#{z},{5000 + i}.)")
                r = inst(f"IFCSHAPEREPRESENTATION(#{contexte},'Body','SweptSolid',(#{s}))")
                f = inst(f"IFCPRODUCTDEFINITIONSHAPE($,$,(#{r}))")
                pl = inst(f"IFCLOCALPLACEMENT(#{placement},#{inst(f'IFCAXIS2PLACEMENT3D(#{origine},#{y},#{x})')})")
                contenus.append(inst(f"IFCBEAM({gid(g)},$,'Poutre {etage}-{i}',$,$,#{pl},#{f},$,.BEAM.)"))
                g += 1
            if i % 5 == 0:
                t = types[i % len(types)]
                porte = inst(f"IFCDOOR({gid(g)},$,'Porte {etage}-{i}',$,$,#{placement},$,$,2100.,{800 + (i % 2) * 100}.,.DOOR.,$,$)")
                g += 1
                portes[t].append(porte)
                contenus.append(porte)
        dalle_p = inst("IFCRECTANGLEPROFILEDEF(.AREA.,$,$,30000.,20000.)")
        dalle_s = inst(f"IFCEXTRUDEDAREASOLID(#{dalle_p},$,#{z},200.)")
        dalle_r = inst(f"IFCSHAPEREPRESENTATION(#{contexte},'Body','SweptSolid',(#{dalle_s}))")
        dalle_f = inst(f"IFCPRODUCTDEFINITIONSHAPE($,$,(#{dalle_r}))")
        dalle = inst(f"IFCSLAB({gid(g)},$,'Dalle {etage}',$,$,#{placement},#{dalle_f},$,.FLOOR.)")
        g += 1
        contenus.append(dalle)
        if murs:
            usage = inst(f"IFCMATERIALLAYERSETUSAGE(#{jeu},.AXIS2.,.POSITIVE.,0.,$)")
            inst(f"IFCRELASSOCIATESMATERIAL({gid(g)},$,$,$,({','.join(f'#{m}' for m in murs)}),#{usage})")
            g += 1
        inst(f"IFCRELASSOCIATESMATERIAL({gid(g)},$,$,$,(#{dalle}),#{beton})")
        g += 1
        for t, liste in portes.items():
            if liste:
                inst(f"IFCRELDEFINESBYTYPE({gid(g)},$,$,$,({','.join(f'#{p}' for p in liste)}),#{t})")
                g += 1
        inst(f"IFCRELCONTAINEDINSPATIALSTRUCTURE({gid(g)},$,$,$,({','.join(f'#{c}' for c in contenus)}),#{niveau})")
        g += 1
        etage += 1
    with open(chemin, "w", encoding="utf-8") as f:
        f.write(tete)
        f.writelines(lignes)
        f.write("ENDSEC;\nEND-ISO-10303-21;\n")
    print(f"{chemin}: {n[0]} instances, {etage} niveaux")

main()
