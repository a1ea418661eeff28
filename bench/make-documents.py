#!/usr/bin/env python3
"""Builds the corpus of bench/documents.sh: PDFs, Office and ODF files, ZIP and tar.gz
archives of text files (about 500 MB in all), a 2 GB tar for the memory check and a nested
ZIP bomb. Every file that should be found holds NEEDLE; the expected hits are written to
manifest/ (member paths in the program's notation, archive//member).

    make-documents.py DIR
"""
import io, os, random, sys, tarfile, zipfile, zlib, struct

NEEDLE = "Zolvdokument"
WORDS = ("Angebot Rechnung Kunde Lieferung Vertrag Termin Bericht Anlage Abteilung Projekt "
         "Stunden Zahlung Mahnung Auftrag Bestellung Lager Versand Prüfung Größe Maß Straße "
         "Ergebnis Sitzung Protokoll Planung Budget Anfrage Antwort Hinweis Wartung").split()

rng = random.Random(22)


def text_block(n_bytes):
    out, size = [], 0
    while size < n_bytes:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(6, 14))) + f" {rng.randint(0, 99999)}\n"
        out.append(line)
        size += len(line.encode())
    return "".join(out)


# A pool of text to cut members from: generating words for every byte would take minutes.
POOL = text_block(8 << 20).encode()


def member_text(n, hit):
    start = rng.randrange(0, len(POOL) - n)
    data = POOL[start:start + n]
    data = data[:data.rfind(b"\n") + 1]
    if hit:
        at = data.find(b"\n", rng.randrange(0, max(len(data) - 1, 1))) + 1
        data = data[:at] + f"Vermerk {NEEDLE} hier\n".encode() + data[at:]
    return data


def pdf(pages):
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % (4 + 2 * i) for i in range(len(pages))) +
            b"] /Count %d >>" % len(pages),
            b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"]
    for i, lines in enumerate(pages):
        st = b"BT /F1 9 Tf 40 800 Td 11 TL\n" + b"".join(
            b"(" + l.encode("latin-1").replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)") +
            b") Tj T*\n" for l in lines) + b"ET"
        objs.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >>"
                    b" /Contents %d 0 R >>" % (5 + 2 * i))
        objs.append(b"<< /Length %d >>\nstream\n" % len(st) + st + b"\nendstream")
    out, offs = bytearray(b"%PDF-1.4\n"), []
    for i, o in enumerate(objs):
        offs.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
    x = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1) + b"".join(b"%010d 00000 n \n" % o for o in offs)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, x)
    return bytes(out)


def docx(paragraphs):
    body = "".join(f"<w:p><w:r><w:t xml:space=\"preserve\">{p}</w:t></w:r></w:p>" for p in paragraphs)
    doc = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w='
           '"http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>' + body + "</w:body></w:document>")
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", "<Types/>")
        z.writestr("word/document.xml", doc)
    return b.getvalue()


def odt(paragraphs):
    body = "".join(f"<text:p>{p}</text:p>" for p in paragraphs)
    doc = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:'
           'opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">'
           "<office:body><office:text>" + body + "</office:text></office:body></office:document-content>")
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.text", zipfile.ZIP_STORED)
        z.writestr("content.xml", doc)
    return b.getvalue()


def bomb(levels, inner):
    """Nested ZIPs of 16 each around `inner` zeros, deflated as one repeated sync-flushed piece."""
    piece = 8 << 20
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    chunk = c.compress(bytes(piece)) + c.flush(zlib.Z_SYNC_FLUSH)
    n = inner // piece
    data = chunk * n + b"\x03\x00"
    crc = 0
    zero = bytes(piece)
    for _ in range(n):
        crc = zlib.crc32(zero, crc)
    name = b"0.bin"
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 8, 0, 0x21, crc, len(data), n * piece, len(name), 0)
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 8, 0, 0x21, crc, len(data), n * piece,
                          len(name), 0, 0, 0, 0, 0, 0)
    body = local + name + data
    cd = central + name
    level = body + cd + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(cd), len(body), 0)
    for l in range(1, levels):
        b = io.BytesIO()
        with zipfile.ZipFile(b, "w", zipfile.ZIP_DEFLATED) as z:
            for i in range(16):
                z.writestr(f"{l}-{i}.zip", level)
        level = b.getvalue()
    return level


def make_big(path):
    with tarfile.open(path, "w") as t:
        for k in range(4):
            size = 512 << 20
            info = tarfile.TarInfo(f"teil{k}.txt")
            info.size = size
            last = k == 3

            class Reader(io.RawIOBase):
                left = size

                def readable(self):
                    return True

                def readinto(self, b):
                    n = min(len(b), self.left, len(POOL))
                    end = last and self.left <= n
                    b[:n] = POOL[:n - len(NEEDLE)] + NEEDLE.encode() if end else POOL[:n]
                    self.left -= n
                    return n
            t.addfile(info, io.BufferedReader(Reader(), 1 << 20))


def part(root, name):
    """The folder of a part, or None when it was made before (a run that broke off goes on)."""
    d = os.path.join(root, name)
    if os.path.exists(os.path.join(d, ".fertig")):
        return None
    os.makedirs(d, exist_ok=True)
    return d


def done(d):
    open(os.path.join(d, ".fertig"), "w").close()


def main(root):
    os.makedirs(os.path.join(root, "manifest"), exist_ok=True)
    hits = {"archives": [], "pdf": []}

    d = part(root, "archives")
    for i in range(240 if d else 0):
        members = [(f"teil{k:02d}/notiz{k}.txt" if k % 3 else f"notiz{k}.txt",
                    member_text(rng.randint(600_000, 1_600_000), rng.random() < 0.15))
                   for k in range(rng.randint(4, 10))]
        # Twelve folders of twenty, as archives are kept by year: the walk spreads folders over
        # its threads.
        os.makedirs(os.path.join(d, str(2013 + i % 12)), exist_ok=True)
        if i % 2 == 0:
            name = f"{2013 + i % 12}/ablage{i:03d}.zip"
            with zipfile.ZipFile(os.path.join(d, name), "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
                for m, data in members:
                    z.writestr(m, data)
        else:
            name = f"{2013 + i % 12}/ablage{i:03d}.tar.gz"
            with tarfile.open(os.path.join(d, name), "w:gz", compresslevel=1) as t:
                for m, data in members:
                    info = tarfile.TarInfo(m)
                    info.size = len(data)
                    info.mtime = 1700000000
                    t.addfile(info, io.BytesIO(data))
        hits["archives"] += [f"archives/{name}//{m}" for m, data in members if NEEDLE.encode() in data]
    if d:
        write_manifest(root, "archives", hits["archives"])
        done(d)

    d = part(root, "pdf")
    for i in range(300 if d else 0):
        hit = rng.random() < 0.2
        pages = [POOL[rng.randrange(0, len(POOL) - 6000):][:6000].decode("utf-8", "ignore").splitlines()[1:60]
                 for _ in range(rng.randint(4, 20))]
        if hit:
            rng.choice(pages).insert(rng.randint(0, 50), f"Vermerk {NEEDLE} hier")
        name = f"{i % 10}/scan{i:03d}.pdf"
        os.makedirs(os.path.join(d, str(i % 10)), exist_ok=True)
        with open(os.path.join(d, name), "wb") as f:
            f.write(pdf(pages))
        if hit:
            hits["pdf"].append(f"pdf/{name}")
    if d:
        write_manifest(root, "pdf", hits["pdf"])
        done(d)

    d = part(root, "office")
    for i in range(200 if d else 0):
        paragraphs = member_text(40_000, i % 5 == 0).decode("utf-8", "ignore").splitlines()
        with open(os.path.join(d, f"brief{i:03d}.{'docx' if i % 2 else 'odt'}"), "wb") as f:
            f.write((docx if i % 2 else odt)(paragraphs))
    if d:
        done(d)

    # The memory check: a 2 GB tar of text members, the needle at the very end.
    d = part(root, "big")
    if d:
        make_big(os.path.join(d, "gross.tar"))
        done(d)

    d = part(root, "bomb")
    if d:
        with open(os.path.join(d, "bombe.zip"), "wb") as f:
            f.write(bomb(6, 1 << 30))
        done(d)

    # Documents whose few kilobytes stand for gigabytes of text: one entity of 4,000 characters
    # used a million times, a spine that lists one chapter a hundred thousand times.
    d = part(root, "hostile")
    if d:
        doc = ('<?xml version="1.0"?><!DOCTYPE w:document [<!ENTITY e "' + "x" * 4000 + '">]>'
               '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>'
               '<w:p><w:r><w:t>' + "&e;" * 1_000_000 + '</w:t></w:r></w:p></w:body></w:document>')
        with zipfile.ZipFile(os.path.join(d, "entity.docx"), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
            z.writestr("word/document.xml", doc)
        with zipfile.ZipFile(os.path.join(d, "spine.epub"), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
            z.writestr("mimetype", "application/epub+zip")
            z.writestr("META-INF/container.xml",
                       '<container><rootfiles><rootfile full-path="OEBPS/content.opf"/></rootfiles></container>')
            z.writestr("OEBPS/k.xhtml", "<html><body><p>" + "Kapitel " * 500 + "</p></body></html>")
            z.writestr("OEBPS/content.opf", '<package><manifest><item id="k" href="k.xhtml"/></manifest><spine>' +
                       '<itemref idref="k"/>' * 100_000 + "</spine></package>")
        done(d)

    # A streamed tar of a million small members, the needle in the last one.
    d = part(root, "million")
    if d:
        with tarfile.open(os.path.join(d, "million.tar"), "w", format=tarfile.USTAR_FORMAT) as t:
            for i in range(1_000_000):
                data = (f"Vermerk {NEEDLE} hier\n" if i == 999_999 else f"Zeile {i}\n").encode()
                info = tarfile.TarInfo(f"m/{i // 1000:04d}/{i:07d}.txt")
                info.size = len(data)
                info.mtime = 1700000000
                t.addfile(info, io.BytesIO(data))
        done(d)


def write_manifest(root, name, hits):
    with open(os.path.join(root, "manifest", name + ".txt"), "w") as f:
        f.write("".join(s + "\n" for s in sorted(hits)))


if __name__ == "__main__":
    main(sys.argv[1])
