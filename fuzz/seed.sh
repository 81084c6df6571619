#!/usr/bin/env bash
# Builds the seed folders of the fuzz targets from the project's fixtures and,
# when it is there, the shared corpus beside the clone:
#   fuzz/seed.sh [OUT]      (default build-fuzz/seeds; one folder per target)
# Whole packages seed the package-level targets, their XML parts the reader,
# the property, slide, text-body and chart targets, their diagrams' parts the
# diagram target, the EncryptionInfo streams of the encrypted
# packages the encryption target; small legacy binary text streams built here
# the legacy text target. Kept crash inputs (tests/data/fuzz/<target>) seed
# their own target. The VML parts of the packages, and a few written here,
# seed the VML target.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-fuzz/seeds}
corpus=../shared/corpus
rm -rf "$out"
for src in fuzz/fuzz_*.cpp; do mkdir -p "$out/$(basename "$src" .cpp)"; done

sources=(samples tests/data)
if [ -d "$corpus" ]; then
  sources+=("$corpus")
else
  echo "seed: $corpus is absent; seeding from the project's fixtures only" >&2
fi

python3 - "$out" "${sources[@]}" <<'PY'
import hashlib, io, os, re, struct, sys, zipfile

out, sources = sys.argv[1], sys.argv[2:]

def put(target, data):
    if not os.path.isdir(os.path.join(out, target)):
        return
    name = hashlib.sha1(data).hexdigest()[:16]
    with open(os.path.join(out, target, name), 'wb') as f:
        f.write(data)

def cfb_streams(data):
    """The streams of a compound file, by name (a reader just big enough for
    the fixtures: no validation beyond what keeps it from looping)."""
    if data[:8] != b'\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1':
        return {}
    ssz = 1 << struct.unpack_from('<H', data, 30)[0]
    mssz = 1 << struct.unpack_from('<H', data, 32)[0]
    dir_start, = struct.unpack_from('<I', data, 48)
    cutoff, minifat_start = struct.unpack_from('<II', data, 56)
    difat = list(struct.unpack_from('<109I', data, 76))
    sector = lambda n: data[ssz * (n + 1):][:ssz]
    fat = []
    for s in difat:
        if s >= 0xFFFFFFFA:
            break
        fat += struct.unpack('<%dI' % (ssz // 4), sector(s))
    def chain(start, table, limit):
        seen = []
        while start < 0xFFFFFFFA and start < len(table) and len(seen) < limit:
            seen.append(start)
            start = table[start]
        return seen
    read = lambda start: b''.join(sector(s) for s in chain(start, fat, len(fat)))
    directory = read(dir_start)
    entries = [directory[i:i + 128] for i in range(0, len(directory), 128)]
    root_start, = struct.unpack_from('<I', entries[0], 116)
    mini_stream = read(root_start)
    minifat_bytes = read(minifat_start) if minifat_start < 0xFFFFFFFA else b''
    minifat = list(struct.unpack('<%dI' % (len(minifat_bytes) // 4), minifat_bytes))
    streams = {}
    for e in entries[1:]:
        length, = struct.unpack_from('<H', e, 64)
        if e[66] != 2 or length < 2:
            continue
        name = e[:length - 2].decode('utf-16-le', 'replace')
        start, size = struct.unpack_from('<IQ', e, 116)
        if size < cutoff:
            body = b''.join(mini_stream[s * mssz:(s + 1) * mssz] for s in chain(start, minifat, len(minifat)))
        else:
            body = read(start)
        streams[name] = body[:size]
    return streams

def legacy_text_seeds():
    """Legacy binary presentation records: a font environment, text in both
    encodings and style atoms whose runs use every field."""
    u16 = lambda v: struct.pack('<H', v & 0xFFFF)
    u32 = lambda v: struct.pack('<I', v & 0xFFFFFFFF)
    atom = lambda t, body: u16(0) + u16(t) + u32(len(body)) + body
    container = lambda t, body: u16(0xF) + u16(t) + u32(len(body)) + body
    units = lambda s: s.encode('utf-16-le')
    entity = lambda name: atom(0x0FB7, units(name).ljust(64, b'\0') + b'\0' * 4)
    fonts = container(0x03F2, container(0x07D5, entity('Arial') + entity('Wingdings') + entity('Symbol')))
    para_all = (u32(3) + u16(0) + u32(0x3FFFFF) + u16(0xF) + u16(42) + u16(1) + u16(80) + u32(0xFE0000FF) +
                u16(2) + u16(-100) + u16(50) + u16(-30) + u16(100) + u16(0) + u16(200) + u16(576) +
                u16(2) + u16(100) + u16(0) + u16(200) + u16(3) + u16(1) + u16(3) + u16(0))
    para_plain = u32(3) + u16(1) + u32(0x800) + u16(1)
    char_all = (u32(2) + u16(0xFFFF) + u16(0x7FF) + u16(7) + u16(1) + u16(2) + u16(0xFFFF) + u16(1) + u16(18) +
                u32(0xFE3366CC) + u16(30) + u32(7) + u16(2) + u16(2) + u32(0))
    char_scheme = u32(4) + u16(0) + u16(0xE) + u16(24) + u32(0x0800004D) + u16(-25)
    style = atom(0x0FA1, para_all + para_plain + char_all + char_scheme)
    text = atom(0x1022, atom(0x0F9F, u32(0)) + atom(0x0FA0, units('ab\rc\td\x0b')) + style)
    bytes_text = atom(0x0FA8, b'plain\ttext\r*') + atom(0x0FA1, u32(15) + u16(0) + u32(0x2021) + u16(1) +
                                                              u32(0) + u16(-30) + u32(15) + u16(0) + u16(0))
    return [fonts + text, text, fonts, bytes_text, atom(0x1023, fonts) + bytes_text]

for seed in legacy_text_seeds():
    put('fuzz_msbin', seed)

def vml_seeds():
    """VML parts that reach the caching pass's branches: HTML-like comment
    text with conditional markers, cell anchors, controls, document
    anchoring, lines and polylines, relationships and OLE objects."""
    ns = ('xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" '
          'xmlns:x="urn:schemas-microsoft-com:office:excel" xmlns:p="urn:schemas-microsoft-com:office:powerpoint" '
          'xmlns:w10="urn:schemas-microsoft-com:office:word" '
          'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
    part = lambda body: ('<xml %s>%s</xml>' % (ns, body)).encode()
    note = ('<v:shape id="_x0000_s1025" type="#_x0000_t202" style="position:absolute;margin-left:59.25pt;'
            'margin-top:1.5pt;width:108pt;height:59.25pt;z-index:1;visibility:hidden;rotation:95;flip:x y">'
            '<v:textbox><div><font face="Tahoma" size="8"><b>Author:</b><br>text<BR ></font></div></v:textbox>'
            '<x:ClientData ObjectType="Note"><x:Anchor>1, 15, 0, 2, 3, 15, 4, 16</x:Anchor></x:ClientData>'
            '</v:shape>')
    controls = ''.join('<v:shape id="c%d"><x:ClientData ObjectType="%s"><x:Anchor>0,0,%d,0,1,0,%d,0</x:Anchor>'
                       '</x:ClientData></v:shape>' % (i, t, r, r + 1)
                       for i, (t, r) in enumerate([('Checkbox', 5), ('Radio', 2), ('Scroll', 2), ('Checkbox', 1)]))
    document = ('<v:shape id="a" style="position:absolute;width:30pt;height:40pt;mso-position-horizontal:right;'
                'mso-position-horizontal-relative:left-margin-area;mso-position-vertical:center;'
                'mso-position-vertical-relative:line" o:allowincell="f"><w10:wrap type="square" side="left"/>'
                '<p:iscomment/></v:shape><v:line id="l" from="10pt,10pt" to="100pt,10pt"/>'
                '<v:polyline points="0,0 100,0 100,100"/><v:group id="g"><v:rect/><v:group><v:oval/></v:group></v:group>'
                '<v:shape o:spid="_x0000_s3"><v:fill r:id="rId1"/><v:imagedata o:relid="rId2"/></v:shape>'
                '<o:OLEObject ShapeID="_x0000_s3" r:id="rId3"/>')
    shapetypes = '<v:shapetype id="t"><v:path textboxrect="0,0,1,1"/></v:shapetype><v:shapetype id="t"/>'
    return [part('<![if gte mso 9]>' + shapetypes + '<![endif]>' + note), part(controls), part(document),
            part(note + controls + document)]

def vml_blocks(story):
    """The VML blocks of a document's story as whole VML parts."""
    head = vml_seeds()[0][:vml_seeds()[0].index(b'>') + 1]
    for block in re.findall(rb'<w:(?:pict|object)\b[^>]*>(.*?)</w:(?:pict|object)>', story, re.S)[:8]:
        yield head + block + b'</xml>'

for seed in vml_seeds():
    put('fuzz_vml', seed)

def chart_seeds():
    """Chart parts whose legends, titles, data labels and user shapes reach
    their readers; the user-shapes part follows the chart part after a NUL."""
    chart_ns = ('xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" '
                'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
                'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
    rich = lambda text: ('<c:tx><c:rich><a:bodyPr rot="-5400000"/><a:p><a:r><a:t>%s</a:t></a:r></a:p></c:rich></c:tx>'
                         % text)
    labels = ('<c:dLbls><c:dLbl><c:idx val="0"/>' + rich('A') + '<c:dLblPos val="t"/><c:showVal val="1"/></c:dLbl>'
              '<c:dLbl><c:idx val="1"/><c:tx><c:strRef><c:f>S!A1</c:f><c:strCache><c:pt idx="0"><c:v>B</c:v></c:pt>'
              '</c:strCache></c:strRef></c:tx><c:layout><c:manualLayout><c:x val="0.1"/></c:manualLayout></c:layout>'
              '</c:dLbl><c:numFmt formatCode="0.0%" sourceLinked="0"/><c:showVal/><c:dLblPos val="outEnd"/>'
              '<c:txPr><a:bodyPr vert="vert270"/><a:p><a:pPr><a:defRPr sz="900"/></a:pPr></a:p></c:txPr></c:dLbls>')
    values = '<c:val><c:numLit><c:pt idx="0"><c:v>1</c:v></c:pt><c:pt idx="1"><c:v>2</c:v></c:pt></c:numLit></c:val>'
    series = ('<c:ser><c:idx val="0"/><c:tx><c:v>S</c:v></c:tx><c:dPt><c:idx val="1"/><c:explosion val="9"/><c:spPr>'
              '<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></c:spPr></c:dPt>' + labels + values + '</c:ser>'
              '<c:ser><c:idx val="1"/>' + values + '</c:ser>')
    legend = ('<c:legend><c:legendPos val="b"/><c:legendEntry><c:idx val="1"/><c:txPr><a:bodyPr/><a:p><a:pPr>'
              '<a:defRPr b="1"/></a:pPr></a:p></c:txPr></c:legendEntry><c:layout/></c:legend>')
    axes = ('<c:catAx><c:axId val="1"/><c:title>' + rich('X') + '</c:title></c:catAx><c:valAx><c:axId val="2"/>'
            '<c:title/></c:valAx>')
    def chart(groups):
        return ('<c:chartSpace %s><c:chart><c:title/><c:plotArea>%s%s</c:plotArea>%s</c:chart>'
                '<c:userShapes r:id="rId1"/></c:chartSpace>' % (chart_ns, groups, axes, legend)).encode()
    drawing_ns = ('xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" '
                  'xmlns:cdr="http://schemas.openxmlformats.org/drawingml/2006/chartDrawing" '
                  'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"')
    sp = ('<cdr:sp><cdr:spPr><a:xfrm rot="60000" flipH="1"><a:off x="10" y="10"/><a:ext cx="100" cy="100"/></a:xfrm>'
          '<a:prstGeom prst="rect"/></cdr:spPr><cdr:txBody><a:bodyPr/><a:p><a:r><a:t>T</a:t></a:r></a:p></cdr:txBody>'
          '</cdr:sp>')
    group = ('<cdr:grpSp><cdr:grpSpPr><a:xfrm rot="5400000" flipV="1"><a:off x="0" y="0"/><a:ext cx="2540000" '
             'cy="2540000"/><a:chOff x="0" y="0"/><a:chExt cx="1270000" cy="0"/></a:xfrm></cdr:grpSpPr>'
             '<cdr:grpSp><cdr:grpSpPr/>' + sp + '</cdr:grpSp></cdr:grpSp>')
    drawing = ('<c:userShapes %s><cdr:relSizeAnchor><cdr:from><cdr:x>0.25</cdr:x><cdr:y>0.1</cdr:y></cdr:from>'
               '<cdr:to><cdr:x>0.75</cdr:x><cdr:y>0.5</cdr:y></cdr:to>%s</cdr:relSizeAnchor><cdr:absSizeAnchor>'
               '<cdr:from><cdr:x>0</cdr:x><cdr:y>0</cdr:y></cdr:from><cdr:ext cx="1270000" cy="635000"/>%s'
               '</cdr:absSizeAnchor></c:userShapes>' % (drawing_ns, sp, group)).encode()
    groups = ['<c:barChart>' + series + '<c:axId val="1"/><c:axId val="2"/></c:barChart>',
              '<c:pieChart><c:varyColors val="1"/>' + series + '</c:pieChart>',
              '<c:ofPieChart><c:ofPieType val="bar"/>' + series + '</c:ofPieChart>',
              '<c:stockChart>' + series + series + '</c:stockChart><c:lineChart>' + series + '</c:lineChart>']
    return [chart(g) + b'\0' + drawing for g in groups] + [chart(groups[0])]

for seed in chart_seeds():
    put('fuzz_chart', seed)

for source in sources:
    for top, _, files in os.walk(source):
        for name in sorted(files):
            path = os.path.join(top, name)
            parts = os.path.relpath(path, 'tests/data').split(os.sep)
            if len(parts) == 3 and parts[0] == 'fuzz':
                put(parts[1], open(path, 'rb').read())
                continue
            if not name.endswith(('.pptx', '.xlsx', '.docx', '.zip', '.xmp')):
                continue
            data = open(path, 'rb').read()
            if name.endswith('.xmp'):
                put('fuzz_xmp', data)
                continue
            info = cfb_streams(data).get('EncryptionInfo')
            if info is not None:
                put('fuzz_encryption', info)
                continue
            for target in ('fuzz_drawing', 'fuzz_package', 'fuzz_docprops'):
                put(target, data)
            try:
                archive = zipfile.ZipFile(path)
                # Stored copies let mutations reach the parts themselves (the
                # fuzzing build ignores their checksums).
                stored = io.BytesIO()
                with zipfile.ZipFile(stored, 'w', zipfile.ZIP_STORED) as copy:
                    for m in archive.infolist():
                        copy.writestr(m.filename, archive.read(m), zipfile.ZIP_STORED)
                for target in ('fuzz_drawing', 'fuzz_package', 'fuzz_docprops'):
                    put(target, stored.getvalue())
                # A slim copy runs many times faster: its XML parts only (no
                # media), and of a presentation's slides the first.
                slim = io.BytesIO()
                with zipfile.ZipFile(slim, 'w', zipfile.ZIP_STORED) as copy:
                    for m in archive.infolist():
                        if m.filename.endswith(('.xml', '.rels')) and not re.match(
                                r'ppt/slides/(_rels/)?slide([2-9]|1[0-9])', m.filename):
                            copy.writestr(m.filename, archive.read(m), zipfile.ZIP_STORED)
                put('fuzz_drawing', slim.getvalue())
                for m in archive.infolist():
                    if m.filename.endswith('.vml'):
                        put('fuzz_vml', archive.read(m))
                # A diagram's five parts for the diagram target, NUL between
                # them, and again without the reference to its drawing so
                # that the definition goes out.
                diagrams = {}
                for m in archive.infolist():
                    found = re.match(r'(\w+)/diagrams/(colors|quickStyle|data|layout|drawing)(\d*)\.xml$', m.filename)
                    if found:
                        diagrams.setdefault((found.group(1), found.group(3)), {})[found.group(2)] = archive.read(m)
                for parts in diagrams.values():
                    names = ('colors', 'quickStyle', 'data', 'layout', 'drawing')
                    put('fuzz_diagram', b'\0'.join(parts.get(n, b'') for n in names))
                    parts['data'] = re.sub(rb'<dsp:dataModelExt[^>]*/>', b'', parts.get('data', b''))
                    put('fuzz_diagram', b'\0'.join(parts.get(n, b'') for n in names[:4]))
                members = [m for m in archive.infolist() if m.filename.endswith(('.xml', '.rels'))]
                for m in members:
                    if m.file_size > 256 * 1024:
                        continue
                    part = archive.read(m)
                    put('fuzz_xml', part)
                    if m.filename.startswith('docProps/') or b'xmpmeta' in part:
                        put('fuzz_xmp', part)
                    if m.filename.startswith('word/'):
                        for block in vml_blocks(part):
                            put('fuzz_vml', block)
                    if re.match(r'ppt/(slides|slideLayouts|slideMasters)/[^/]+\.xml$', m.filename):
                        put('fuzz_shapes', part)
                    if re.match(r'(ppt|xl|word)/charts/chart[^/]*\.xml$', m.filename):
                        put('fuzz_chart', part)
                    for body in re.findall(rb'<[a-z]+:txBody>(.*?)</[a-z]+:txBody>', part, re.S)[:8]:
                        put('fuzz_text', body)
            except (zipfile.BadZipFile, EOFError, OSError, ValueError, NotImplementedError):
                pass
PY
for d in "$out"/*; do echo "seed: $(basename "$d"): $(ls "$d" | wc -l) inputs"; done
