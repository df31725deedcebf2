#!/usr/bin/env python3
# Writes the twelve built-in light presets of resources/presets.qrc: version-24 node records in
# tagged text, without node ids or area-light keys. Run from this folder: python3 make_presets.py .
import math, os, struct, sys

def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]

class W:
    def __init__(self): self.t = []
    def start(self, n): self.t.append('<%s>\n' % n)
    def stop(self, n): self.t.append('</%s>\n' % n)
    def el(self, n, v): self.t.append('<%s>%s</%s>\n' % (n, v, n))
    def b(self, n, v): self.el(n, 'true' if v else 'false')
    def i(self, n, v): self.el(n, str(int(v)))
    def u(self, n, v): self.el(n, str(int(v)))
    def f(self, n, v): self.el(n, '%.8f' % f32(v))
    def s(self, n, v): self.el(n, v)
    def v2(self, v):
        self.t.append('<V2f>'); self.f('ix0', v[0]); self.f('ix1', v[1]); self.t.append('</V2f>\n')
    def c4(self, v):
        self.t.append('<Color4f>')
        for k in range(4): self.f('ix%d' % k, v[k])
        self.t.append('</Color4f>\n')
    def text(self): return ''.join(self.t)

def gradient(w, start, end, pegs=(), method=4, space=0, background=0, usebg=False, quant=-1):
    w.u('backgroundcolour', background)
    w.u('startpegcolour', start)
    w.u('endpegcolour', end)
    w.b('usebackground', usebg)
    w.i('quantisation', quant)
    w.u('interpolationmode', method)
    w.u('interpolationtype', space)
    w.i('currentUiPegSelection', -3)
    w.u('pegcount', len(pegs))
    for colour, pos in pegs:
        w.t.append('<peg>'); w.u('colour', colour); w.f('position', pos); w.t.append('</peg>')

WHITE = 0xFFFFFF
ALLWHITE = 0xFFFFFFFF

def gradient_data(w, g):
    d = dict(peak=50.0, colour=(ALLWHITE, WHITE, ()), lum=(0, WHITE, ()), alpha=(ALLWHITE, WHITE, ()),
             lumlog=False, alphalog=False, rotation=0.0, centre=(0.0, 0.0), grad=(0.0, 1.0),
             length=1.0, type=0, components=0)
    d.update(g)
    w.start('GradientLightData')
    w.f('PeakLuminosity', d['peak'])
    for key in ('colour', 'lum', 'alpha'):
        s, e, p = d[key]
        gradient(w, s, e, p)
    w.b('ApplyLuminosityLogTransform', d['lumlog'])
    w.b('ApplyAlphaLogTransform', d['alphalog'])
    w.f('Rotation', d['rotation'])
    w.v2(d['centre'])
    w.v2(d['grad'])
    w.f('GradLength', d['length'])
    w.i('GradientType', d['type'])
    w.i('GradientComponents', d['components'])
    w.i('InterpolationSpace', 0)
    w.i('InterpolationType', 0)
    w.u('PropertyView', 3072)
    w.stop('GradientLightData')

def synth_data(w, s):
    d = dict(extent=0.0, offset=0.0, opacity=100.0, half=False, dark=False, outside=False, gel=ALLWHITE,
             plateau=0.0, peak=1.0, falloff=(WHITE, 0, ()), colour=(WHITE, ALLWHITE, ()), mode=0, log=False)
    d.update(s)
    w.start('SynthLightData')
    w.f('BulbExtent', d['extent']); w.f('BulbOffset', d['offset']); w.f('Opacity', d['opacity'])
    w.b('RenderHalfNode', d['half']); w.b('DarkLight', d['dark']); w.b('OutsideFalloff', d['outside'])
    w.u('GelColour', d['gel']); w.f('FalloffPlateauSize', d['plateau']); w.f('PeakLuminosity', d['peak'])
    for key in ('falloff', 'colour'):
        a, b, p = d[key]
        gradient(w, a, b, p)
    w.i('ColourMode', d['mode']); w.b('ApplyLogTransform', d['log'])
    w.i('InterpolationSpace', 0); w.i('InterpolationType', 0); w.u('PropertyView', 3072)
    w.stop('SynthLightData')

def image_data(w, im):
    d = dict(mode=2, flip=True, saturation=1.0, tint=ALLWHITE)
    d.update(im)
    w.start('ImageLightData')
    gradient_data(w, dict(peak=100.0, components=0))
    w.i('ColourMode', d['mode']); w.b('RenderHalfNode', False); w.b('InvertAlpha', False)
    w.b('DarkLight', False); w.b('FlipLight', d['flip']); w.b('SrcHasPremultipledRGB', False)
    w.f('Saturation', d['saturation']); w.u('TintColour', d['tint'])
    w.s('PhotoBaseName', ''); w.s('TextureFilename', ''); w.u('PropertyView', 3072)
    w.s('ColourSpace', '')
    w.stop('ImageLightData')

def hsv(r, g, b):
    mx, mn = max(r, g, b), min(r, g, b)
    v = mx
    s = 0.0 if mx == 0 else (mx - mn) / mx
    if s == 0: return (0.0, 0.0, v)
    d = mx - mn
    if r == mx: h = (g - b) / d
    elif g == mx: h = 2 + (b - r) / d
    else: h = 4 + (r - g) / d
    h /= 6
    if h < 0: h += 1
    return (h, s, v)

def solid_data(w, so):
    d = dict(peak=100.0, opacity=100.0, colour=ALLWHITE)
    d.update(so)
    L = d['peak'] / 100
    r, g, b = ((d['colour'] >> 16) & 255) / 255 * L, ((d['colour'] >> 8) & 255) / 255 * L, (d['colour'] & 255) / 255 * L
    a = d['opacity'] / 100
    w.start('SolidLightData')
    w.f('PeakLuminosity', d['peak']); w.f('Opacity', d['opacity']); w.u('Colour', d['colour'])
    w.c4((r, g, b, a)); w.c4(hsv(r, g, b) + (a,)); w.u('PropertyView', 3072)
    w.stop('SolidLightData')

def sky_data(w, sk):
    d = dict(turbidity=1.0, albedo=0.0, elevation=15.0, radius=1.0, disk=True, energy=0.0, atmosphere=True,
             solar={}, horizon={})
    d.update(sk)
    w.start('SkyLightData')
    w.f('Turbidity', d['turbidity']); w.f('Albedo', d['albedo']); w.f('SolarElevation', d['elevation'])
    w.f('SolarRadiusMultiplier', d['radius']); w.b('SolarDiskVisibility', d['disk'])
    w.b('SolarDiskLogFalloff', False); gradient_data(w, d['solar'])
    w.b('AtmosphereVisibility', d['atmosphere']); w.b('HorizonLogFalloff', False)
    gradient_data(w, d['horizon'])
    w.f('SolarEnergyMultiplier', d['energy'])
    w.stop('SkyLightData')

CHANNEL_COMPONENTS = (0, 1, 1, 2)

def preset(name, scale, cookie, projection, shader, blend, synth={}, image={}, grad={}, solid={}, sky={}):
    w = W()
    w.u('version', 24)
    w.start('node')
    w.f('longitide', math.pi); w.f('latitude', math.pi / 2)
    w.f('scalex', scale[0]); w.f('scaley', scale[1]); w.f('rotation', 0.0)
    w.i('nodetype', 6); w.u('blendmode', 0); w.s('nodename', name)
    w.el('soloing', '0'); w.el('lighton', '1'); w.u('lightpickable', 1); w.u('locked', 0)
    for c in range(4):
        w.start('BlendWeightData'); w.f('Src1Multiplier', 1.0); w.f('Src2Multiplier', 1.0); w.stop('BlendWeightData')
    w.u('PropertyView', 0)
    w.i('MasterCookie', cookie); w.i('MasterProjection', projection); w.i('MasterShader', shader)
    w.i('MasterBlend', blend); w.b('MasterInverseBlend', False); w.b('MasterPreserveAlphaBlend', False)
    for c in range(4): w.i('Shader%d' % c, 2)
    for c in range(4):
        w.i('Blend%d' % c, 0); w.b('InverseBlend%d' % c, False); w.b('PreserveAlphaBlend%d' % c, False)
    for c in range(4): w.i('BlendChannelMapping%d' % c, c)
    for c in range(4): w.b('Override%d' % c, False)
    master_synth = dict(peak=100.0); master_synth.update(synth)
    master_grad = dict(components=3); master_grad.update(grad)
    synth_data(w, master_synth); image_data(w, image); gradient_data(w, master_grad)
    solid_data(w, solid); sky_data(w, sky)
    w.start('RenderableNodeData'); w.f('ValueMultiplier', 1.0); w.f('AlphaMultiplier', 1.0)
    w.stop('RenderableNodeData')
    for c in range(4): synth_data(w, {})
    for c in range(4): image_data(w, {})
    for c in range(4): gradient_data(w, dict(components=CHANNEL_COMPONENTS[c]))
    for c in range(4): solid_data(w, {})
    for c in range(4): sky_data(w, {})
    w.stop('node')
    return w.text()

SMALL = (0.2, 0.2)
BIG = (10.0, 10.0)
BACKGROUND = dict(peak=100.0, colour=(0xF2F5FA, 0x3A3A3C, ((0xFFFFFF, 0.5),)), lum=(WHITE, WHITE, ()),
                  alpha=(WHITE, WHITE, ()))
DEFAULT_BACKGROUND = dict(peak=100.0, colour=(0xB8CCE6, 0x262626, ((0xF0F0F0, 0.45), (0x8C8C8C, 0.55))),
                          lum=(WHITE, WHITE, ()), alpha=(WHITE, WHITE, ()))
PRESETS = {
    'RoundLight.xml': preset('Round Light', SMALL, 0, 0, 0, 0),
    'RectLight.xml': preset('Rect Light', SMALL, 1, 0, 0, 0),
    'HexLight.xml': preset('Hex Light', SMALL, 2, 0, 0, 0),
    'PictureLight.xml': preset('Picture Light', SMALL, 1, 0, 1, 2),
    'SunShade.xml': preset('Sun Shade Light', (2.0, 4.0), 1, 1, 3, 3, solid=dict(colour=0)),
    'PatchGradient.xml': preset('Gradient Background', BIG, 1, 1, 2, 0, grad=BACKGROUND),
    'PatchImage.xml': preset('Picture Background', BIG, 1, 1, 1, 0),
    'DefaultBackgroundGradient.xml': preset('Default Gradient Background', BIG, 1, 1, 2, 0,
                                            grad=DEFAULT_BACKGROUND),
    '3DGradient.xml': preset('Gradient Light', SMALL, 1, 0, 2, 0,
                             grad=dict(peak=100.0, lum=(WHITE, 0, ()), centre=(0.5, 0.5), length=2.0, type=1)),
    'DarkLight.xml': preset('Dark Light', SMALL, 1, 0, 0, 0, synth=dict(dark=True)),
    'SkyLight.xml': preset('Sky Background', BIG, 1, 1, 4, 2,
                           sky=dict(turbidity=3.0, albedo=0.1, elevation=30.0, energy=1.0,
                                    solar=dict(lum=(WHITE, 0, ())), horizon=dict(lum=(WHITE, WHITE, ())))),
    'UberLight.xml': preset('Uber Light', SMALL, 1, 0, 0, 0, synth=dict(extent=30.0, plateau=0.2, log=True)),
}

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for name, text in PRESETS.items():
    with open(os.path.join(out, name), 'w') as fh:
        fh.write(text)
