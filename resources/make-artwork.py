#!/usr/bin/env python3
"""Regenerates Tessary's artwork PNGs in this folder.

Every image is described here as SVG, rendered with rsvg-convert (Debian
package librsvg2-bin) and, for the icons without alpha, flattened onto an
opaque background by a few lines of plain Python (zlib only).  Text uses the
Jost TTFs that live next to this script, found through a private fontconfig
setup, so no system font is involved.

Usage:  python3 resources/make-artwork.py [--keep-svg]
"""

import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# Palette -------------------------------------------------------------------
UI_BG = "#131519"
TEXT_LIGHT = "#E8E9EC"
WARM = "#998A78"      # Delva accent
BLUE = "#0089B6"      # Halvorn accent


# Rendering helpers ----------------------------------------------------------

def render(svg, out_png, workdir, keep_svg=False):
    """Render an SVG string to a RGBA PNG with rsvg-convert."""
    name = os.path.splitext(os.path.basename(out_png))[0]
    svg_path = os.path.join(workdir, name + ".svg")
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(svg)
    env = dict(os.environ)
    env["FONTCONFIG_FILE"] = os.path.join(workdir, "fonts.conf")
    subprocess.run(["rsvg-convert", "-f", "png", "-o", out_png, svg_path],
                   check=True, env=env)
    if keep_svg:
        shutil.copy(svg_path, os.path.join(HERE, name + ".svg"))


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_rgba_png(path):
    """Minimal reader for the 8-bit RGB(A), non-interlaced PNGs rsvg writes.
    Returns rows of RGBA bytes."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, ctype = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if ctype == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG layout"
        elif ctype == b"IDAT":
            idat += chunk
        pos += 12 + length
    raw = zlib.decompress(idat)
    bpp = 4 if colour == 6 else 3
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        ftype = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if ftype == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif ftype == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif ftype == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif ftype == 4:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                upleft = prev[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + _paeth(left, prev[i], upleft)) & 255
        prev = line
        if bpp == 3:
            rgba = bytearray(width * 4)
            rgba[0::4], rgba[1::4], rgba[2::4] = line[0::3], line[1::3], line[2::3]
            rgba[3::4] = b"\xff" * width
            line = rgba
        rows.append(line)
    return width, height, rows


def write_rgb_png(path, width, height, rows):
    """Writes 8-bit RGB rows (no alpha channel) as a PNG."""
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(ctype, body):
        return (struct.pack(">I", len(body)) + ctype + body
                + struct.pack(">I", zlib.crc32(ctype + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def flatten_to_rgb(src_png, dst_png, background):
    """Composites an RGBA PNG onto a solid colour and saves it without alpha."""
    bg = [int(background[i:i + 2], 16) for i in (1, 3, 5)]
    width, height, rows = read_rgba_png(src_png)
    out = []
    for line in rows:
        rgb = bytearray(width * 3)
        for x in range(width):
            r, g, b, a = line[x * 4:x * 4 + 4]
            # rsvg/cairo writes straight (non-premultiplied) alpha in PNGs.
            rgb[x * 3] = (r * a + bg[0] * (255 - a) + 127) // 255
            rgb[x * 3 + 1] = (g * a + bg[1] * (255 - a) + 127) // 255
            rgb[x * 3 + 2] = (b * a + bg[2] * (255 - a) + 127) // 255
        out.append(rgb)
    write_rgb_png(dst_png, width, height, out)


def svg_doc(width, height, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" '
            f'xmlns:xlink="http://www.w3.org/1999/xlink" '
            f'width="{width}" height="{height}" viewBox="0 0 {width} {height}">\n'
            f'<defs>\n{defs}\n</defs>\n{body}\n</svg>\n')


def f2(v):
    return f"{v:.2f}".rstrip("0").rstrip(".")


# Application icon -----------------------------------------------------------

def icon_svg(full_bleed):
    """The Tessary icon: a dark tile carrying a 3x3 mosaic whose lit tiles
    form a 'T'.  With full_bleed the tile fills the whole square (for the
    opaque variants), otherwise it is a rounded square with a soft shadow on
    a transparent canvas."""
    S = 1024
    defs = f"""
<linearGradient id="plate" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#2E323B"/>
  <stop offset="1" stop-color="#15171B"/>
</linearGradient>
<radialGradient id="glow" cx="0.5" cy="0.36" r="0.62">
  <stop offset="0" stop-color="#3A4D5C" stop-opacity="0.55"/>
  <stop offset="1" stop-color="#3A4D5C" stop-opacity="0"/>
</radialGradient>
<linearGradient id="rim" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#FFFFFF" stop-opacity="0.22"/>
  <stop offset="0.5" stop-color="#FFFFFF" stop-opacity="0.04"/>
  <stop offset="1" stop-color="#FFFFFF" stop-opacity="0.10"/>
</linearGradient>
<linearGradient id="tileOff" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#343942"/>
  <stop offset="1" stop-color="#262A31"/>
</linearGradient>
<linearGradient id="tileLight" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#F4F5F7"/>
  <stop offset="1" stop-color="#CDD0D6"/>
</linearGradient>
<linearGradient id="tileBlue" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#22B3E3"/>
  <stop offset="1" stop-color="{BLUE}"/>
</linearGradient>
<linearGradient id="tileWarm" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#B3A592"/>
  <stop offset="1" stop-color="{WARM}"/>
</linearGradient>
<linearGradient id="tileSheen" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#FFFFFF" stop-opacity="0.30"/>
  <stop offset="0.12" stop-color="#FFFFFF" stop-opacity="0"/>
</linearGradient>
<filter id="shadow" x="-20%" y="-20%" width="140%" height="140%">
  <feGaussianBlur stdDeviation="14"/>
</filter>
<filter id="tileShadow" x="-30%" y="-30%" width="160%" height="160%">
  <feGaussianBlur stdDeviation="9"/>
</filter>
"""
    if full_bleed:
        px, py, pw, ph, prx = 0, 0, S, S, 0
        scale = 1.16
    else:
        px, py, pw, ph, prx = 100, 100, 824, 824, 185
        scale = 1.0

    body = []
    if not full_bleed:
        body.append(f'<rect x="{px}" y="{py + 14}" width="{pw}" height="{ph}" rx="{prx}" '
                    f'fill="#000" opacity="0.45" filter="url(#shadow)"/>')
    body.append(f'<rect x="{px}" y="{py}" width="{pw}" height="{ph}" rx="{prx}" fill="url(#plate)"/>')
    body.append(f'<rect x="{px}" y="{py}" width="{pw}" height="{ph}" rx="{prx}" fill="url(#glow)"/>')
    if not full_bleed:
        body.append(f'<rect x="{px + 2}" y="{py + 2}" width="{pw - 4}" height="{ph - 4}" rx="{prx - 2}" '
                    f'fill="none" stroke="url(#rim)" stroke-width="4"/>')

    # 3x3 mosaic; lit tiles draw the 'T'.
    tile, gap = 150 * scale, 30 * scale
    total = 3 * tile + 2 * gap
    ox, oy = (S - total) / 2, (S - total) / 2 + 6 * scale
    kinds = [["tileLight", "tileLight", "tileLight"],
             ["tileOff", "tileBlue", "tileOff"],
             ["tileWarm", "tileBlue", "tileOff"]]
    r = 30 * scale
    for row in range(3):
        for col in range(3):
            x = ox + col * (tile + gap)
            y = oy + row * (tile + gap)
            kind = kinds[row][col]
            lit = kind != "tileOff"
            body.append(f'<rect x="{f2(x)}" y="{f2(y + 10 * scale)}" width="{f2(tile)}" height="{f2(tile)}" '
                        f'rx="{f2(r)}" fill="#000" opacity="{0.55 if lit else 0.35}" filter="url(#tileShadow)"/>')
            body.append(f'<rect x="{f2(x)}" y="{f2(y)}" width="{f2(tile)}" height="{f2(tile)}" '
                        f'rx="{f2(r)}" fill="url(#{kind})"/>')
            body.append(f'<rect x="{f2(x)}" y="{f2(y)}" width="{f2(tile)}" height="{f2(tile)}" '
                        f'rx="{f2(r)}" fill="url(#tileSheen)"/>')
            if not lit:
                body.append(f'<rect x="{f2(x + 1)}" y="{f2(y + 1)}" width="{f2(tile - 2)}" height="{f2(tile - 2)}" '
                            f'rx="{f2(r - 1)}" fill="none" stroke="#FFFFFF" stroke-opacity="0.07" stroke-width="2"/>')
    return S, "\n".join(body), defs


# Maker wordmark ---------------------------------------------------------------

def logo_svg():
    W, H = 1181, 155
    body = (f'<text x="{W / 2}" y="134" font-family="Jost" font-weight="600" '
            f'font-size="160" letter-spacing="40" text-anchor="middle" '
            f'fill="{TEXT_LIGHT}">BRANNOC</text>')
    return W, H, body


# Device drawings ---------------------------------------------------------------
#
# Both units are drawn in a simple oblique view: the panel is seen from the
# front and above, so depth on the panel is foreshortened by K and heights above
# the panel by C.  Circles on the panel become ellipses.

K = 0.74   # foreshortening of panel depth
C = 0.62   # foreshortening of heights


class Device:
    def __init__(self, name, x0, y0, width, depth, thickness, accent):
        self.name = name
        self.x0, self.y0 = x0, y0
        self.w, self.d, self.t = width, depth, thickness
        self.accent = accent
        self.defs = []
        self.body = []

    def sx(self, u):
        return self.x0 + u

    def sy(self, v, h=0.0):
        return self.y0 + v * K - h * C

    # chassis ---------------------------------------------------------------
    def chassis(self, radius=14, cheeks=None):
        x, y, w = self.x0, self.y0, self.w
        top_h = self.d * K
        front_h = self.t * C
        rx, ry = radius, radius * K
        self.defs.append("""
<linearGradient id="panel" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#2A2D33"/>
  <stop offset="1" stop-color="#202227"/>
</linearGradient>
<linearGradient id="front" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#1C1E22"/>
  <stop offset="1" stop-color="#0E0F11"/>
</linearGradient>
<linearGradient id="panelRim" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#FFFFFF" stop-opacity="0.16"/>
  <stop offset="0.6" stop-color="#FFFFFF" stop-opacity="0.08"/>
  <stop offset="1" stop-color="#FFFFFF" stop-opacity="0.34"/>
</linearGradient>
<linearGradient id="panelSheen" x1="0" y1="0" x2="1" y2="1">
  <stop offset="0" stop-color="#FFFFFF" stop-opacity="0.06"/>
  <stop offset="0.45" stop-color="#FFFFFF" stop-opacity="0"/>
</linearGradient>
<filter id="soft" x="-20%" y="-20%" width="140%" height="140%">
  <feGaussianBlur stdDeviation="6"/>
</filter>
<filter id="softSmall" x="-50%" y="-50%" width="200%" height="200%">
  <feGaussianBlur stdDeviation="1.6"/>
</filter>
<filter id="glowBlur" x="-50%" y="-50%" width="200%" height="200%">
  <feGaussianBlur stdDeviation="2.2"/>
</filter>
""")
        # drop shadow
        self.body.append(f'<rect x="{f2(x + 6)}" y="{f2(y + top_h * 0.25)}" width="{f2(w - 12)}" '
                         f'height="{f2(top_h * 0.75 + front_h + 6)}" rx="{rx}" ry="{f2(ry)}" '
                         f'fill="#000" opacity="0.55" filter="url(#soft)"/>')
        # silhouette (top + front) and the front face
        self.body.append(f'<rect x="{x}" y="{f2(y)}" width="{w}" height="{f2(top_h + front_h)}" '
                         f'rx="{rx}" ry="{f2(ry)}" fill="url(#front)"/>')
        self.body.append(f'<rect x="{x + 0.5}" y="{f2(y + 0.5)}" width="{w - 1}" height="{f2(top_h + front_h - 1)}" '
                         f'rx="{rx}" ry="{f2(ry)}" fill="none" stroke="#FFFFFF" stroke-opacity="0.10"/>')
        # top panel
        self.body.append(f'<rect x="{x}" y="{f2(y)}" width="{w}" height="{f2(top_h)}" '
                         f'rx="{rx}" ry="{f2(ry)}" fill="url(#panel)"/>')
        self.body.append(f'<rect x="{x}" y="{f2(y)}" width="{w}" height="{f2(top_h)}" '
                         f'rx="{rx}" ry="{f2(ry)}" fill="url(#panelSheen)"/>')
        self.body.append(f'<rect x="{x + 0.75}" y="{f2(y + 0.75)}" width="{w - 1.5}" height="{f2(top_h - 1.5)}" '
                         f'rx="{rx - 0.75}" ry="{f2(ry - 0.75)}" fill="none" stroke="url(#panelRim)" stroke-width="1.5"/>')
        # front edge highlight where panel meets front face
        self.body.append(f'<path d="M {f2(x + rx)} {f2(y + top_h)} H {f2(x + w - rx)}" '
                         f'stroke="#FFFFFF" stroke-opacity="0.22" stroke-width="1"/>')
        if cheeks:
            self._cheeks(radius, cheeks)

    def _cheeks(self, radius, style):
        """End cheeks: solid blocks on both ends of the unit, slightly taller
        than the panel."""
        width, colour_top, colour_bottom, rise = style
        x, y = self.x0, self.y0
        top_h, front_h = self.d * K, self.t * C
        self.defs.append(f"""
<linearGradient id="cheekTop" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="{colour_top}"/>
  <stop offset="1" stop-color="{colour_bottom}"/>
</linearGradient>
<linearGradient id="cheekFront" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="{colour_bottom}"/>
  <stop offset="1" stop-color="#1A1714"/>
</linearGradient>
""")
        rx, ry = radius, radius * K
        lift = rise * C
        for side in (0, 1):
            cx = x if side == 0 else x + self.w - width
            clip = f"cheek{side}"
            # clip to the unit's outline so the outer corners stay round
            self.defs.append(f'<clipPath id="{clip}"><rect x="{x}" y="{f2(y - lift)}" width="{self.w}" '
                             f'height="{f2(top_h + front_h + lift)}" rx="{rx}" ry="{f2(ry)}"/></clipPath>')
            g = [f'<g clip-path="url(#{clip})">']
            g.append(f'<rect x="{f2(cx)}" y="{f2(y - lift)}" width="{width}" height="{f2(top_h + front_h + lift)}" '
                     f'fill="url(#cheekFront)"/>')
            g.append(f'<rect x="{f2(cx)}" y="{f2(y - lift)}" width="{width}" height="{f2(top_h)}" '
                     f'fill="url(#cheekTop)"/>')
            # inner edge shading towards the panel
            inner_x = cx + width if side == 0 else cx
            g.append(f'<path d="M {f2(inner_x)} {f2(y - lift)} V {f2(y - lift + top_h)}" '
                     f'stroke="#000" stroke-opacity="0.45" stroke-width="2"/>')
            hl_x = cx + width - 1.5 if side == 0 else cx + 1.5
            g.append(f'<path d="M {f2(hl_x)} {f2(y - lift)} V {f2(y - lift + top_h)}" '
                     f'stroke="#FFFFFF" stroke-opacity="0.10" stroke-width="1"/>')
            g.append(f'<path d="M {f2(cx)} {f2(y - lift + top_h)} h {width}" '
                     f'stroke="#FFFFFF" stroke-opacity="0.30" stroke-width="1"/>')
            g.append('</g>')
            self.body.extend(g)
        # outer outline around the lifted cheeks
        self.body.append(f'<rect x="{x + 0.5}" y="{f2(y - lift + 0.5)}" width="{self.w - 1}" '
                         f'height="{f2(top_h + front_h + lift - 1)}" rx="{rx}" ry="{f2(ry)}" '
                         f'fill="none" stroke="#FFFFFF" stroke-opacity="0.08"/>')

    # panel furniture --------------------------------------------------------
    def knob(self, u, v, r, h, angle, pointer=None, ticks=True, cap="#3B3F47"):
        cx, cy = self.sx(u), self.sy(v)
        ry = r * K
        lift = h * C
        pointer = pointer or "#E8E9EC"
        out = []
        if ticks:
            tr = r + 5.5
            for i in range(11):
                a = math.radians(-135 + 27 * i)
                tx = cx + tr * math.sin(a)
                ty = cy - tr * math.cos(a) * K
                out.append(f'<circle cx="{f2(tx)}" cy="{f2(ty)}" r="0.9" fill="#FFFFFF" fill-opacity="0.35"/>')
        out.append(f'<ellipse cx="{f2(cx + 1.5)}" cy="{f2(cy + 2.5)}" rx="{f2(r + 1.5)}" ry="{f2(ry + 1.5)}" '
                   f'fill="#000" opacity="0.6" filter="url(#softSmall)"/>')
        out.append(f'<path d="M {f2(cx - r)} {f2(cy - lift)} V {f2(cy)} '
                   f'A {f2(r)} {f2(ry)} 0 0 0 {f2(cx + r)} {f2(cy)} V {f2(cy - lift)} Z" fill="url(#knobSide)"/>')
        out.append(f'<ellipse cx="{f2(cx)}" cy="{f2(cy - lift)}" rx="{f2(r)}" ry="{f2(ry)}" fill="url(#knobTop)"/>')
        out.append(f'<ellipse cx="{f2(cx)}" cy="{f2(cy - lift)}" rx="{f2(r - 0.5)}" ry="{f2(ry - 0.5)}" '
                   f'fill="none" stroke="#FFFFFF" stroke-opacity="0.18" stroke-width="1"/>')
        a = math.radians(angle)
        px1 = cx + 0.25 * r * math.sin(a)
        py1 = cy - lift - 0.25 * r * math.cos(a) * K
        px2 = cx + 0.82 * r * math.sin(a)
        py2 = cy - lift - 0.82 * r * math.cos(a) * K
        out.append(f'<path d="M {f2(px1)} {f2(py1)} L {f2(px2)} {f2(py2)}" stroke="{pointer}" '
                   f'stroke-width="{f2(max(1.6, r * 0.14))}" stroke-linecap="round"/>')
        self.body.extend(out)

    def knob_defs(self):
        self.defs.append("""
<linearGradient id="knobSide" x1="0" y1="0" x2="1" y2="0">
  <stop offset="0" stop-color="#15171A"/>
  <stop offset="0.35" stop-color="#3A3E46"/>
  <stop offset="0.55" stop-color="#23262B"/>
  <stop offset="1" stop-color="#111214"/>
</linearGradient>
<radialGradient id="knobTop" cx="0.4" cy="0.3" r="0.8">
  <stop offset="0" stop-color="#4A4F58"/>
  <stop offset="1" stop-color="#2A2D33"/>
</radialGradient>
""")

    def label(self, u, v, text, size, weight=500, colour="#C9CCD2", anchor="start",
              spacing=0.0, opacity=1.0):
        x, y = self.sx(u), self.sy(v)
        self.body.append(f'<text transform="translate({f2(x)} {f2(y)}) scale(1 {K})" x="0" y="0" '
                         f'font-family="Jost" font-weight="{weight}" font-size="{f2(size)}" '
                         f'letter-spacing="{f2(spacing)}" text-anchor="{anchor}" fill="{colour}" '
                         f'fill-opacity="{opacity}">{text}</text>')

    def display(self, u, v, w, d, tint, lines):
        """A recessed screen on the panel showing a little waveform."""
        x, y = self.sx(u), self.sy(v)
        h = d * K
        self.defs.append(f"""
<linearGradient id="screen" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#0B0D10"/>
  <stop offset="1" stop-color="#101317"/>
</linearGradient>
""")
        self.body.append(f'<rect x="{f2(x - 3)}" y="{f2(y - 3 * K)}" width="{f2(w + 6)}" height="{f2(h + 6 * K)}" '
                         f'rx="4" ry="{f2(4 * K)}" fill="#15171B" stroke="#FFFFFF" stroke-opacity="0.12"/>')
        self.body.append(f'<rect x="{f2(x)}" y="{f2(y)}" width="{f2(w)}" height="{f2(h)}" rx="2" ry="{f2(2 * K)}" '
                         f'fill="url(#screen)"/>')
        # waveform
        pts = []
        n = 120
        for i in range(n + 1):
            t = i / n
            val = lines(t)
            pts.append(f"{f2(x + 8 + t * (w - 16))},{f2(y + h * 0.58 - val * h * 0.26)}")
        poly = " ".join(pts)
        self.body.append(f'<polyline points="{poly}" fill="none" stroke="{tint}" stroke-width="2.4" '
                         f'stroke-opacity="0.55" filter="url(#glowBlur)"/>')
        self.body.append(f'<polyline points="{poly}" fill="none" stroke="{tint}" stroke-width="1.3" '
                         f'stroke-linejoin="round"/>')
        # status bar text lines (abstract)
        self.body.append(f'<rect x="{f2(x + 8)}" y="{f2(y + h * 0.12)}" width="{f2(w * 0.34)}" height="{f2(max(2.0, h * 0.07))}" '
                         f'rx="1" fill="{tint}" fill-opacity="0.85"/>')
        self.body.append(f'<rect x="{f2(x + w - 8 - w * 0.16)}" y="{f2(y + h * 0.12)}" width="{f2(w * 0.16)}" '
                         f'height="{f2(max(2.0, h * 0.07))}" rx="1" fill="{tint}" fill-opacity="0.45"/>')
        self.body.append(f'<path d="M {f2(x + 8)} {f2(y + h * 0.86)} H {f2(x + w - 8)}" stroke="{tint}" '
                         f'stroke-opacity="0.25" stroke-width="1"/>')
        # glass reflection
        self.body.append(f'<path d="M {f2(x)} {f2(y)} H {f2(x + w * 0.55)} L {f2(x + w * 0.35)} {f2(y + h)} H {f2(x)} Z" '
                         f'fill="#FFFFFF" fill-opacity="0.035"/>')

    def pad(self, u, v, size, h, lit=None, depth=None):
        """A rubber pad or button, optionally lit with a colour."""
        x, y = self.sx(u), self.sy(v)
        d = (depth or size) * K
        lift = h * C
        rx = min(size, depth or size) * 0.16
        self.body.append(f'<rect x="{f2(x + 1)}" y="{f2(y + 2)}" width="{f2(size)}" height="{f2(d)}" rx="{f2(rx)}" '
                         f'ry="{f2(rx * K)}" fill="#000" opacity="0.6" filter="url(#softSmall)"/>')
        self.body.append(f'<rect x="{f2(x)}" y="{f2(y - lift)}" width="{f2(size)}" height="{f2(d + lift)}" '
                         f'rx="{f2(rx)}" ry="{f2(rx * K)}" fill="#16181B"/>')
        fill = "url(#padTop)" if lit is None else lit
        self.body.append(f'<rect x="{f2(x)}" y="{f2(y - lift)}" width="{f2(size)}" height="{f2(d)}" '
                         f'rx="{f2(rx)}" ry="{f2(rx * K)}" fill="{fill}"/>')
        self.body.append(f'<rect x="{f2(x + 0.5)}" y="{f2(y - lift + 0.5)}" width="{f2(size - 1)}" height="{f2(d - 1)}" '
                         f'rx="{f2(rx)}" ry="{f2(rx * K)}" fill="none" stroke="#FFFFFF" '
                         f'stroke-opacity="{0.35 if lit else 0.12}"/>')
        if lit:
            self.body.append(f'<rect x="{f2(x)}" y="{f2(y - lift)}" width="{f2(size)}" height="{f2(d)}" '
                             f'rx="{f2(rx)}" ry="{f2(rx * K)}" fill="url(#padSheen)"/>')

    def pad_defs(self):
        self.defs.append("""
<linearGradient id="padTop" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#3A3E46"/>
  <stop offset="1" stop-color="#2E3138"/>
</linearGradient>
<linearGradient id="padSheen" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#FFFFFF" stop-opacity="0.28"/>
  <stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/>
</linearGradient>
""")

    def led(self, u, v, colour, on=True):
        x, y = self.sx(u), self.sy(v)
        if on:
            self.body.append(f'<ellipse cx="{f2(x)}" cy="{f2(y)}" rx="4" ry="{f2(4 * K)}" fill="{colour}" '
                             f'opacity="0.6" filter="url(#glowBlur)"/>')
        self.body.append(f'<ellipse cx="{f2(x)}" cy="{f2(y)}" rx="2" ry="{f2(2 * K)}" '
                         f'fill="{colour if on else "#3A3D44"}"/>')

    def keyboard(self, u, v, w, d, octaves_white):
        """A short keyboard set into the front of the panel."""
        x, y = self.sx(u), self.sy(v)
        h = d * K
        n = octaves_white
        kw = w / n
        self.defs.append("""
<linearGradient id="whiteKey" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#C9CCD2"/>
  <stop offset="1" stop-color="#E9EBEE"/>
</linearGradient>
<linearGradient id="blackKey" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#2B2E34"/>
  <stop offset="1" stop-color="#17191C"/>
</linearGradient>
""")
        # key bed
        self.body.append(f'<rect x="{f2(x - 4)}" y="{f2(y - 4 * K)}" width="{f2(w + 8)}" height="{f2(h + 4 * K)}" '
                         f'rx="3" fill="#0C0D0F"/>')
        # white keys: top surface and a visible front lip
        lip = 5 * C
        for i in range(n):
            kx = x + i * kw
            self.body.append(f'<rect x="{f2(kx + 0.6)}" y="{f2(y)}" width="{f2(kw - 1.2)}" height="{f2(h + lip)}" '
                             f'rx="1.5" fill="#9FA3AA"/>')
            self.body.append(f'<rect x="{f2(kx + 0.6)}" y="{f2(y)}" width="{f2(kw - 1.2)}" height="{f2(h)}" '
                             f'rx="1.5" fill="url(#whiteKey)"/>')
        # black keys
        pattern = [1, 1, 0, 1, 1, 1, 0]  # black key after C D (no E) F G A (no B)
        bw = kw * 0.58
        bh = h * 0.6
        for i in range(n - 1):
            if pattern[i % 7]:
                bx = x + (i + 1) * kw - bw / 2
                self.body.append(f'<rect x="{f2(bx + 1)}" y="{f2(y)}" width="{f2(bw)}" height="{f2(bh + 3)}" '
                                 f'rx="1.5" fill="#000" opacity="0.35" filter="url(#softSmall)"/>')
                self.body.append(f'<rect x="{f2(bx)}" y="{f2(y - 4 * C)}" width="{f2(bw)}" height="{f2(bh + 4 * C)}" '
                                 f'rx="1.5" fill="#0E0F11"/>')
                self.body.append(f'<rect x="{f2(bx)}" y="{f2(y - 4 * C)}" width="{f2(bw)}" height="{f2(bh - 2)}" '
                                 f'rx="1.5" fill="url(#blackKey)"/>')
        self.body.append(f'<path d="M {f2(x - 4)} {f2(y - 4 * K)} H {f2(x + w + 4)}" stroke="#000" '
                         f'stroke-opacity="0.6" stroke-width="2"/>')

    def front_stripe(self, u0, u1, colour, width=2.0, at=0.45):
        """A thin coloured line running along the front face."""
        y = self.y0 + self.d * K + self.t * C * at
        self.body.append(f'<path d="M {f2(self.sx(u0))} {f2(y)} H {f2(self.sx(u1))}" stroke="{colour}" '
                         f'stroke-width="{f2(width)}" stroke-opacity="0.9"/>')
        self.body.append(f'<path d="M {f2(self.sx(u0))} {f2(y)} H {f2(self.sx(u1))}" stroke="{colour}" '
                         f'stroke-width="{f2(width * 2.5)}" stroke-opacity="0.35" filter="url(#glowBlur)"/>')

    def svg(self, width, height):
        return svg_doc(width, height, "\n".join(self.body), "\n".join(self.defs))


def wave_envelope(t):
    """Attack / decay / sustain / release outline."""
    a, d, s_end, sustain = 0.16, 0.36, 0.70, 0.25
    if t < a:
        return -1.0 + 2.0 * (t / a) ** 0.8
    if t < d:
        return sustain + (1.0 - sustain) * math.exp(-5.0 * (t - a) / (d - a))
    if t < s_end:
        return sustain
    return -1.0 + (sustain + 1.0) * math.exp(-4.0 * (t - s_end) / (1.0 - s_end))


def wave_fm(t):
    return math.sin(2 * math.pi * 2.5 * t + 1.6 * math.sin(2 * math.pi * 5 * t)) * (1 - 0.45 * t)


def delva_svg():
    """Compact desktop unit: small screen, eight knobs, eight pads, warm grey-brown cheeks."""
    W, H = 549, 383
    dev = Device("DELVA", x0=62, y0=58, width=425, depth=340, thickness=34, accent=WARM)
    dev.knob_defs()
    dev.pad_defs()
    dev.chassis(radius=12, cheeks=(26, "#A89986", "#7D705F", 6))
    ix = 26  # inner left edge (cheek width)
    # model name and maker line
    dev.label(ix + 20, 34, "DELVA", 15, weight=600, colour=TEXT_LIGHT, spacing=4.2)
    dev.label(425 - ix - 20, 34, "BRANNOC", 9, weight=500, colour="#9A9EA6", anchor="end", spacing=2.6)
    dev.body.append(f'<path d="M {f2(dev.sx(ix + 20))} {f2(dev.sy(44))} H {f2(dev.sx(ix + 84))}" '
                    f'stroke="{WARM}" stroke-width="2"/>')
    # screen
    dev.display(ix + 20, 58, 150, 82, "#E9D9C2", wave_envelope)
    # two encoders beside the screen
    dev.knob(ix + 218, 98, 19, 12, 30, pointer=WARM, ticks=False)
    dev.knob(ix + 290, 98, 19, 12, -60, pointer=WARM, ticks=False)
    for i, on in enumerate((True, False, True)):
        dev.led(ix + 340, 72 + i * 17, WARM, on=on)
    # two rows of four knobs
    angles = [-100, -20, 60, 110, -60, 10, 80, -120]
    for row in range(2):
        for col in range(4):
            u = ix + 60 + col * 84
            v = 176 + row * 66
            dev.knob(u, v, 15, 10, angles[row * 4 + col])
    # eight pads along the front
    pad, gap = 36, 8.6
    total = 8 * pad + 7 * gap
    start = ix + (425 - 2 * ix - total) / 2
    lit = {0: WARM, 3: "#D8CBB8", 5: WARM}
    for i in range(8):
        dev.pad(start + i * (pad + gap), 280, pad, 4, lit.get(i))
    return W, H, dev.svg(W, H)


def halvorn_svg():
    """Larger unit: wide screen, three rows of knobs, a 25-key keyboard and a blue accent line."""
    W, H = 549, 383
    dev = Device("HALVORN", x0=14, y0=24, width=521, depth=416, thickness=40, accent=BLUE)
    dev.knob_defs()
    dev.chassis(radius=14, cheeks=(14, "#33363D", "#22252A", 8))
    ix = 14
    inner = 521 - 2 * ix
    dev.label(ix + 16, 30, "HALVORN", 14, weight=600, colour=TEXT_LIGHT, spacing=4.4)
    dev.label(ix + inner - 16, 30, "BRANNOC", 9, weight=500, colour="#9A9EA6", anchor="end", spacing=2.6)
    # blue accent line across the panel
    dev.body.append(f'<path d="M {f2(dev.sx(ix + 16))} {f2(dev.sy(40))} H {f2(dev.sx(ix + 118))}" '
                    f'stroke="{BLUE}" stroke-width="2.4"/>')
    # screen with encoder
    dev.display(ix + 16, 54, 176, 92, "#5FD0F5", wave_fm)
    dev.knob(ix + 219, 84, 17, 12, 40, pointer=BLUE, ticks=False)
    dev.knob(ix + 219, 132, 11, 8, -30, pointer="#E8E9EC", ticks=False)
    # three rows of knobs to the right of the screen / under it
    angles = [-110, -40, 30, 100, -80, 0, 70, 120, -20, 50, -130, 90, 20, -70, 110, -10,
              60, -100, 40, -50, 130, -30, 80, 10]
    n = 0
    for row in range(2):
        for col in range(5):
            u = ix + inner - 34 - (4 - col) * 48
            v = 74 + row * 62
            dev.knob(u, v, 13.5, 9, angles[n], pointer=BLUE if (row == 0 and col == 0) else None)
            n += 1
    for col in range(9):
        u = ix + (inner - 8 * 54) / 2 + col * 54
        v = 196
        dev.knob(u, v, 15, 10, angles[n % len(angles)])
        n += 1
    # a row of small buttons with LEDs
    dev.pad_defs()
    bw, bgap = 24, 9.5
    count = 12
    start = ix + (inner - count * bw - (count - 1) * bgap) / 2
    for i in range(count):
        u = start + i * (bw + bgap)
        dev.pad(u, 229, bw, 2.5, BLUE if i in (0, 5) else None, depth=9)
    # keyboard: 15 white keys (two octaves + C)
    dev.keyboard(ix + 18, 252, inner - 36, 128, 15)
    dev.front_stripe(ix + 18, ix + inner - 18, BLUE)
    return W, H, dev.svg(W, H)


# Desktop icon theme ---------------------------------------------------------------

APP_ID = "app.tessary.Tessary"
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def write_theme_icons(svg_path, workdir):
    """The installed application icon, in the folders of the freedesktop hicolor theme:
    icons/hicolor/NxN/apps/APP_ID.png and icons/hicolor/scalable/apps/APP_ID.svg."""
    theme = os.path.join(HERE, "icons", "hicolor")
    env = dict(os.environ, FONTCONFIG_FILE=os.path.join(workdir, "fonts.conf"))
    for px in THEME_SIZES:
        folder = os.path.join(theme, f"{px}x{px}", "apps")
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["rsvg-convert", "-f", "png", "-w", str(px), "-h", str(px),
                        "-o", os.path.join(folder, APP_ID + ".png"), svg_path], check=True, env=env)
    folder = os.path.join(theme, "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    shutil.copy(svg_path, os.path.join(folder, APP_ID + ".svg"))


# Main -----------------------------------------------------------------------------

def main():
    keep_svg = "--keep-svg" in sys.argv
    if not shutil.which("rsvg-convert"):
        sys.exit("rsvg-convert not found (Debian package librsvg2-bin)")
    work = tempfile.mkdtemp(prefix="tessary-art-")
    try:
        with open(os.path.join(work, "fonts.conf"), "w") as f:
            f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n'
                    f'<fontconfig><dir>{HERE}</dir><cachedir>{work}/fc-cache</cachedir></fontconfig>\n')

        def out(name):
            return os.path.join(HERE, name)

        # icons
        size, body, defs = icon_svg(full_bleed=False)
        render(svg_doc(size, size, body, defs), os.path.join(work, "icon_mac.png"), work, keep_svg)
        size, body, defs = icon_svg(full_bleed=True)
        render(svg_doc(size, size, body, defs), os.path.join(work, "icon_full.png"), work, keep_svg)
        for px in (1024, 128):
            for src, dst, opaque in (("icon_mac", f"icon_{px}_mac.png", False),
                                     ("icon_full", f"icon_{px}.png", True)):
                scaled = os.path.join(work, f"{src}_{px}.png")
                env = dict(os.environ, FONTCONFIG_FILE=os.path.join(work, "fonts.conf"))
                subprocess.run(["rsvg-convert", "-f", "png", "-w", str(px), "-h", str(px),
                                "-o", scaled, os.path.join(work, src + ".svg")], check=True, env=env)
                if opaque:
                    flatten_to_rgb(scaled, out(dst), UI_BG)
                else:
                    shutil.copy(scaled, out(dst))

        # the desktop's icon theme: the rounded tile at the usual sizes, and as SVG
        write_theme_icons(os.path.join(work, "icon_mac.svg"), work)

        W, H, body = logo_svg()
        render(svg_doc(W, H, body), out("brannoc-logo.png"), work, keep_svg)

        W, H, svg = delva_svg()
        render(svg, out("delva-device.png"), work, keep_svg)
        W, H, svg = halvorn_svg()
        render(svg, out("halvorn-device.png"), work, keep_svg)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("artwork written to", HERE)


if __name__ == "__main__":
    main()
