"""The story's figures at the lower right of scene 1: a girl, the snowman the children built, and
a boy. Their upper parts stand in rows up to 149, their legs, boots and the snowman's base below,
where the intro shows them again in front of its scrolling letters."""
from artkit.coverage import Shape
from artkit.maths import clamp
from pixelkit import Layer, row_spans, sphere_light

W, H = 320, 200
GIRL_X, SNOWMAN_X, BOY_X = 242, 278, 308
FOOT_MOUNDS = ((GIRL_X + 0.5, 191, 11, 3.2), (SNOWMAN_X + 0.5, 192, 18, 4), (BOY_X + 0.5, 192, 11, 3.2))


def shape():
    return Shape(W, H)


def sphere(ramp, cx, cy, rx, ry, amb, dif, soft=0.34):
    def colour(x, y):
        return ramp.band(amb + dif * sphere_light((x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry), x, y, soft)
    return colour


def cylinder(ramp, pixels, amb, dif, top=None, bottom=None, fall=0.0, pattern=None):
    """Shading across each row of a part as if it were round, optionally darker towards its foot."""
    spans = row_spans(pixels)
    ys = [y for _, y in pixels] or [0]
    top = min(ys) if top is None else top
    bottom = max(ys) if bottom is None else bottom

    def colour(x, y):
        lo, hi = spans[y]
        nx = ((x + 0.5 - lo) / (hi - lo + 1)) * 2 - 1
        v = amb + dif * sphere_light(nx * 0.92, -0.25) - fall * clamp((y - top) / max(1, bottom - top))
        if pattern:
            v += pattern(x, y)
        return ramp.band(v, x, y)
    return colour


def add(layer, pixels, colour, z=None):
    return layer.fill(pixels, colour, z)


def mound(layer, col, cx, cy, rx, ry):
    """Snow trodden up round the feet: a few lumps, lit from above, shading off at the foot."""
    lumps = shape().ellipse(cx, cy, rx, ry)
    for dx, dy, f in ((-0.55, -0.3, 0.45), (0.5, -0.2, 0.5), (0.0, -0.6, 0.35)):
        lumps.ellipse(cx + dx * rx, cy + dy * ry, rx * f, ry * 0.9)
    add(layer, lumps.pixels(), sphere(col["snow"], cx - 2, cy - 2, rx, ry * 2.4, 0.5, 0.45, soft=0.25))


def boots(layer, col, cx, top, bottom):
    for bx in (cx - 6, cx + 1):
        px = shape().rect(bx, top, bx + 5, bottom - 1).ellipse(bx + 2.8, bottom - 1.6, 3.4, 1.7).pixels()
        add(layer, px, sphere(col["brown"], bx + 2, top + 2, 4, 5, 0.18, 0.55))


def mitten(layer, col, ramp, cx, cy, r=2.4):
    add(layer, shape().ellipse(cx, cy, r, r).pixels(), sphere(col[ramp], cx - 0.6, cy - 0.6, r, r, 0.3, 0.65))


def knit_hat(layer, col, ramp, cx, top, width, brim_y):
    """Bobble hat: a dome, a ribbed turned-up brim and a white pompom."""
    r = col[ramp]
    dome = shape().ellipse(cx, brim_y, width / 2, brim_y - top).rect(cx - width / 2, brim_y, cx + width / 2, brim_y + 1)
    add(layer, dome.pixels(), sphere(r, cx - 1, brim_y - 1, width / 2, brim_y - top + 1, 0.25, 0.7))
    brim = shape().rect(cx - width / 2 - 0.8, brim_y - 0.5, cx + width / 2 + 0.8, brim_y + 2.6).pixels()
    z = add(layer, brim, cylinder(r, brim, 0.2, 0.7, pattern=lambda x, y: -0.13 * (x % 2)))
    px = shape().ellipse(cx + 0.4, top - 1.2, 2.9, 2.6).pixels()
    add(layer, px, sphere(col["snow"], cx - 0.6, top - 2, 3, 3, 0.45, 0.55))
    return z


def face(layer, col, cx, cy, eyes_y, z):
    """Eyes, rosy cheeks and a small smile on a head centred at cx."""
    skin, red, brown = col["skin"], col["red"], col["brown"]
    ex = (cx - 3, cx + 2)
    for x in ex:
        layer.put(x, eyes_y, brown.at(0), z)
        layer.put(x, eyes_y - 1, brown.at(2), z)
    layer.put(ex[0] - 1, eyes_y + 2, red.at(13), z)
    layer.put(ex[1] + 1, eyes_y + 2, red.at(13), z)
    layer.put(cx - 1, eyes_y + 2, skin.at(4), z)
    for x, dy in ((cx - 2, 3), (cx - 1, 4), (cx, 4), (cx + 1, 3)):
        layer.put(x, eyes_y + dy, red.at(5 if dy == 4 else 7), z)


def face_framing(layer, head_z):
    """Hair and hat sit on the face without a dark line, so the small face stays bright."""
    return {(head_z, z) for z in range(head_z + 1, layer.parts + 1)}


def selout(col):
    def colour_for(index):
        ramp = col.owner.get(index)
        if not ramp:
            return 1
        return ramp.at({"snow": 3, "skin": 1, "gold": 1}.get(ramp.name, 0))
    return colour_for


def draw_girl(col):
    layer = Layer(col)
    cx = GIRL_X
    red, green, snow, gold = col["red"], col["green"], col["snow"], col["gold"]
    mound(layer, col, *FOOT_MOUNDS[0])
    boots(layer, col, cx, 184, 191)
    legs = shape().rect(cx - 5, 167, cx - 1, 185).rect(cx + 1.5, 167, cx + 5.5, 185).pixels()
    stripes = cylinder(red, legs, 0.25, 0.6)
    white = cylinder(snow, legs, 0.45, 0.5)
    add(layer, legs, lambda x, y: white(x, y) if (y // 2) % 2 else stripes(x, y))
    coat = shape().polygon([(cx - 5.5, 144), (cx + 6, 144), (cx + 8.5, 149), (cx + 11.5, 169),
                            (cx - 10.5, 169), (cx - 8, 149)]).pixels()
    coat_z = add(layer, coat, cylinder(red, coat, 0.34, 0.6, fall=0.12))
    for by in (151, 156, 161):
        layer.put(cx, by, gold.at(11), coat_z)
        layer.put(cx + 1, by, gold.at(5), coat_z)
        layer.put(cx, by + 1, gold.at(4), coat_z)
    hem = shape().rect(cx - 10.5, 166, cx + 11.5, 169.5)
    for k in range(-10, 12, 3):
        hem.ellipse(cx + k + 0.5, 169.5, 1.7, 1.3)
    hem_px = hem.pixels()
    add(layer, hem_px, cylinder(snow, hem_px, 0.55, 0.45, pattern=lambda x, y: -0.1 * ((x + y) % 3 == 0)))
    # the hanging left arm, and the right one holding the snowman's twig hand
    arm = shape().polygon([(cx - 8, 146), (cx - 4.5, 147), (cx - 5.5, 160), (cx - 10, 160)]).pixels()
    add(layer, arm, cylinder(red, arm, 0.3, 0.62))
    cuff = shape().rect(cx - 10.3, 158, cx - 5.2, 160.6).pixels()
    add(layer, cuff, cylinder(snow, cuff, 0.55, 0.45))
    mitten(layer, col, "green", cx - 7.6, 162.6)
    arm = shape().line([(cx + 5.5, 147.5), (cx + 12.5, 150.5)], 4.2).pixels()
    add(layer, arm, cylinder(red, arm, 0.35, 0.6))
    cuff = shape().line([(cx + 11.6, 148.6), (cx + 12.6, 152.6)], 2).pixels()
    add(layer, cuff, cylinder(snow, cuff, 0.6, 0.4))
    mitten(layer, col, "green", cx + 15, 150.6)
    # braids with red ribbons
    for bx, tilt in ((cx - 6.2, -0.8), (cx + 6.8, 0.8)):
        braid = shape().line([(bx, 135), (bx + tilt, 145.5)], 2.6).pixels()
        add(layer, braid, lambda x, y: gold.band(0.55 + 0.3 * ((y % 3) == 0) - 0.2 * (x > bx), x, y))
        add(layer, shape().ellipse(bx + tilt, 147, 1.6, 1.2).pixels(), lambda x, y: red.band(0.7, x, y))
    # green knitted scarf with a hanging end and fringe
    scarf = shape().ellipse(cx + 0.5, 143.2, 7.4, 2.6).pixels()
    def stripe(x, y):
        return 0.14 * (y % 3 == 0)
    scarf_z = add(layer, scarf, cylinder(green, scarf, 0.35, 0.6, pattern=stripe))
    end = shape().polygon([(cx - 4.5, 144), (cx - 0.5, 144), (cx - 1.5, 155), (cx - 5.5, 155)]).pixels()
    add(layer, end, cylinder(green, end, 0.3, 0.6, pattern=stripe), scarf_z + 1)
    for k in range(4):
        layer.put(cx - 5 + k, 155 + (k & 1), green.at(9 - k), scarf_z + 1)
    head = shape().ellipse(cx + 0.5, 135, 6.2, 5.8).pixels()
    head_z = add(layer, head, sphere(col["skin"], cx - 1, 133.5, 6.5, 6.5, 0.58, 0.5, soft=0.0))
    fringe = shape().polygon([(cx - 6, 131), (cx + 7, 131), (cx + 6.5, 133.5), (cx + 3, 132.6),
                              (cx + 0.5, 134), (cx - 2, 132.6), (cx - 5.5, 134.5)]).pixels()
    add(layer, fringe, lambda x, y: gold.band(0.72 - 0.25 * (x > cx + 2) - 0.15 * (y > 132), x, y))
    knit_hat(layer, col, "green", cx + 0.5, 125.5, 13.6, 130)
    layer.inner_lines(steps=3, skip=face_framing(layer, head_z))
    face(layer, col, cx + 1, 135, 135, head_z)
    layer.outline(selout(col))
    return layer


def draw_snowman(col):
    layer = Layer(col)
    cx = SNOWMAN_X + 0.5
    snow, brown, grey, red, gold = col["snow"], col["brown"], col["grey"], col["red"], col["gold"]
    mound(layer, col, *FOOT_MOUNDS[1])
    # twig arms reaching to the children's hands
    def twig(x, y):
        return brown.band(0.45 - 0.2 * (y % 2), x, y)
    for points in ([(cx - 9, 153), (cx - 20, 147.5)], [(cx - 16, 149.6), (cx - 17.5, 145)],
                   [(cx + 9, 153), (cx + 19, 148)], [(cx + 15, 150), (cx + 16.5, 145.5)]):
        add(layer, shape().line(points, 1.3).pixels(), twig, 1)
    base = shape().ellipse(cx, 179, 15.5, 13).pixels()
    add(layer, base, sphere(snow, cx - 2, 177, 16.5, 14, 0.34, 0.64, soft=0.26))
    middle = shape().ellipse(cx, 156.5, 11.5, 10).pixels()
    body_z = add(layer, middle, sphere(snow, cx - 1.5, 155, 12.5, 11, 0.36, 0.62))
    for by in (150, 155, 160):
        for dx, dy in ((0, 0), (1, 0), (0, 1), (1, 1)):
            layer.put(int(cx) + dx - 1, by + dy, grey.at(0 if (dx, dy) != (0, 0) else 3), body_z)
    head = shape().ellipse(cx, 136.5, 8.5, 7.5).pixels()
    head_z = add(layer, head, sphere(snow, cx - 1.5, 135, 9.5, 8.5, 0.38, 0.6))
    for ex in (int(cx) - 4, int(cx) + 2):
        for dx, dy in ((0, 0), (1, 0), (0, 1), (1, 1)):
            layer.put(ex + dx, 133 + dy, grey.at(3 if (dx, dy) == (0, 0) else 0), head_z)
    for mx, my in ((-6, 139), (-4, 140), (-2, 141), (0, 141), (2, 140), (4, 139)):
        layer.put(int(cx) + mx, my, grey.at(1), head_z)
    nose = shape().polygon([(cx - 0.5, 135.6), (cx - 0.5, 138.4), (cx + 8.5, 137.6)]).pixels()
    add(layer, nose, lambda x, y: col["warm"].band(0.62 - 0.12 * (y > 137) - 0.12 * (x % 3 == 0), x, y))
    scarf = shape().ellipse(cx, 145.6, 9.5, 2.7).pixels()
    def stripe(x, y):
        return 0.1 * ((x + 2 * y) % 6 < 2)
    scarf_z = add(layer, scarf, cylinder(red, scarf, 0.3, 0.62, pattern=stripe))
    end = shape().polygon([(cx + 3.5, 146), (cx + 7.5, 146), (cx + 9.5, 158), (cx + 5.5, 158.5)]).pixels()
    add(layer, end, cylinder(red, end, 0.28, 0.6, pattern=lambda x, y: 0.2 * (y % 4 == 0)), scarf_z + 1)
    for k in range(4):
        layer.put(int(cx) + 6 + k, 159 - (k & 1), gold.at(8), scarf_z + 1)
    brim = shape().rect(cx - 10.5, 126.8, cx + 9.5, 129.4).pixels()
    hat_z = add(layer, brim, cylinder(grey, brim, 0.1, 0.6))
    crown = shape().rect(cx - 7, 113.5, cx + 6, 127).pixels()
    add(layer, crown, cylinder(grey, crown, 0.05, 0.65), hat_z)
    band = shape().rect(cx - 7, 123.5, cx + 6, 126.5).pixels()
    add(layer, band, cylinder(red, band, 0.2, 0.6), hat_z + 1)
    green = col["green"]
    for hx, hy, shade in ((-5, 123, 9), (-4, 122, 11), (-3, 123, 8), (-6, 124, 7), (-2, 124, 6)):
        layer.put(int(cx) + hx, hy, green.at(shade), hat_z + 1)
    layer.put(int(cx) - 4, 124, red.at(14), hat_z + 1)
    layer.put(int(cx) - 3, 125, red.at(11), hat_z + 1)
    layer.inner_lines(steps=3, skip={(hat_z, hat_z + 1)})
    layer.outline(selout(col))
    return layer


def draw_boy(col):
    layer = Layer(col)
    cx = BOY_X
    coat, grey, red, gold = col["coat"], col["grey"], col["red"], col["gold"]
    mound(layer, col, *FOOT_MOUNDS[2])
    boots(layer, col, cx + 0.5, 185, 192)
    legs = shape().rect(cx - 4.5, 166, cx - 0.5, 186).rect(cx + 1.5, 166, cx + 5.5, 186).pixels()
    add(layer, legs, cylinder(grey, legs, 0.3, 0.6))
    body = shape().polygon([(cx - 5.5, 142), (cx + 6.5, 142), (cx + 8.5, 146), (cx + 9.5, 168),
                            (cx - 9.5, 168), (cx - 8, 146)]).pixels()
    body_z = add(layer, body, cylinder(coat, body, 0.34, 0.62, fall=0.1))
    for y in range(146, 168):
        layer.put(cx, y, coat.at(2), body_z)
    for by in (150, 155, 160):
        layer.put(cx + 1, by, col["brown"].at(12), body_z)
        layer.put(cx + 2, by, col["brown"].at(7), body_z)
    for px in range(cx - 7, cx - 3):
        layer.put(px, 161, coat.at(1), body_z)
    for px in range(cx + 4, cx + 8):
        layer.put(px, 161, coat.at(2), body_z)
    arm = shape().polygon([(cx + 6.5, 144), (cx + 9.5, 146), (cx + 10.3, 160), (cx + 6.2, 160)]).pixels()
    add(layer, arm, cylinder(coat, arm, 0.25, 0.6))
    mitten(layer, col, "red", cx + 8.5, 162, 2.3)
    arm = shape().line([(cx - 5.5, 145), (cx - 9.5, 149.5)], 4.2).pixels()
    add(layer, arm, cylinder(coat, arm, 0.35, 0.6))
    mitten(layer, col, "red", cx - 10.5, 150.2, 2.3)
    scarf = shape().ellipse(cx + 0.5, 141.2, 7.4, 2.6).pixels()
    def stripe(x, y):
        return red.band(0.55, x, y) if y % 4 == 0 else None
    scarf_colour = cylinder(gold, scarf, 0.35, 0.6)
    scarf_z = add(layer, scarf, lambda x, y: stripe(x, y) or scarf_colour(x, y))
    end = shape().polygon([(cx + 1.5, 142), (cx + 5.5, 142), (cx + 6, 153), (cx + 2, 153)]).pixels()
    end_colour = cylinder(gold, end, 0.3, 0.6)
    add(layer, end, lambda x, y: stripe(x, y) or end_colour(x, y), scarf_z + 1)
    for k in range(4):
        layer.put(cx + 2 + k, 153 + (k & 1), gold.at(7 - k), scarf_z + 1)
    head = shape().ellipse(cx + 0.5, 132.5, 6.2, 5.8).pixels()
    head_z = add(layer, head, sphere(col["skin"], cx - 1, 131, 6.5, 6.5, 0.58, 0.5, soft=0.0))
    for ex in (cx - 6, cx + 6):
        layer.put(ex, 133, col["skin"].at(3 if ex < cx else 1), head_z)
    fringe = shape().polygon([(cx - 6, 128.5), (cx + 7, 128.5), (cx + 6.5, 130.6), (cx + 4, 131.4),
                              (cx + 2, 130.4), (cx - 1, 131.6), (cx - 3, 130.4), (cx - 5.6, 131.2)]).pixels()
    add(layer, fringe, lambda x, y: col["brown"].band(0.5 - 0.2 * (x > cx + 2) - 0.1 * (y > 129), x, y))
    knit_hat(layer, col, "red", cx + 0.5, 122.5, 13.6, 127.5)
    layer.inner_lines(steps=3, skip=face_framing(layer, head_z))
    face(layer, col, cx + 1, 132.5, 132, head_z)
    layer.outline(selout(col))
    return layer


def draw_figures(cv, col):
    """Lays the figures on the picture; returns the set of pixels they cover (outlines included)."""
    covered = set()
    for layer in (draw_snowman(col), draw_girl(col), draw_boy(col)):
        layer.stamp(cv)
        covered |= layer.mask()
    return covered
