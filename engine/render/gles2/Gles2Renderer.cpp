// The OpenGL ES 2.0 renderer: quads batched by texture, blend and mask into one stream buffer a frame.
#include "render/gles2/Gles2Renderer.hpp"

#include "core/Log.hpp"
#include "render/detail/Paint.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace eng {

namespace {

// The texture coordinate `at` texels of `of` along from `from` to `to`; the ends exactly.
float between(float from, float to, int at, int of) {
    // Works in either direction, as v runs from a larger to a smaller value. From 0.25 to 0.5,
    // texel 3 of 12 gives 0.3125; the ends are returned as they are, so no rounding moves them
    // past the picture's edge.
    if (at <= 0) {
        return from;
    }
    if (at >= of) {
        return to;
    }
    return from + (to - from) * (static_cast<float>(at) / static_cast<float>(of));
}

using paint::direction;
using paint::toByte;

// 16-bit indices (all WebGL 1 has): 65,536 vertices, four a quad.
constexpr int kMaxQuadsPerDraw = 16384;
// Atlas pages: as large as every phone and WebGL 1 gives, and a picture's edge texels repeated
// once around it, so that bilinear sampling next to its edge reads what clamping its own
// texture would (a sample at a covered pixel centre lies at most half a texel outside).
constexpr int kAtlasPageSize = 2048;
// A picture of 10 by 6 texels therefore takes a slot of 12 by 8.
constexpr int kPad = 1;
// The white block each page starts with, for fills batched among its pictures.
constexpr int kWhiteBlock = 3;

// Both programs get the same attribute slots in link(), so the vertex pointers stay valid when
// drawBatches switches between them.
enum Attribute : GLuint { kPosition = 0, kTexCoord = 1, kColour = 2 };

// u_toClip holds a scale in xy and an offset in zw. In a frame 800 wide, x = 800 becomes 800 *
// 2/800 - 1 = 1, the right edge of clip space.
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_colour;
uniform vec4 u_toClip;
varying vec2 v_texCoord;
varying vec4 v_colour;
void main() {
    gl_Position = vec4(a_position * u_toClip.xy + u_toClip.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_colour = a_colour;
}
)";

// Premultiplied texel times the premultiplied tint.
const char* const kPlainFragment = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_colour;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_colour;
}
)";

// The same, outside the pie slice discarded: the software renderer's test on the pixel centre.
const char* const kMaskedFragment = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
uniform vec2 u_centre;
uniform vec2 u_from;
uniform vec2 u_to;
uniform float u_wide;
// Fragment to frame pixels: x scale, y scale, surface height in fragments.
uniform vec3 u_frag;
varying vec2 v_texCoord;
varying vec4 v_colour;
void main() {
    vec2 p = vec2(gl_FragCoord.x * u_frag.x, (u_frag.z - gl_FragCoord.y) * u_frag.y);
    vec2 d = p - u_centre;
    float a = u_from.x * d.y - u_from.y * d.x;
    float b = d.x * u_to.y - d.y * u_to.x;
    bool hide = u_wide > 0.5 ? (a < 0.0 && b < 0.0) : !(a >= 0.0 && b >= 0.0);
    if (hide) {
        discard;
    }
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_colour;
}
)";

// Returns 0 on failure, with the driver's log in `why` if the caller gave one; the failed shader
// is deleted here, so the caller has nothing to free.
GLuint compile(GLenum type, const char* source, std::string* why) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char info[512] = {};
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        if (why) {
            *why = std::string("a shader does not compile: ") + info;
        }
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const char* fragment, std::string* why) {
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, why);
    // The fragment shader is not tried after a vertex shader failure, so `why` keeps the first
    // message. Deleting shader 0 below is ignored by GL.
    const GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragment, why) : 0;
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Attribute bindings take effect at the next link, so they have to come before glLinkProgram.
    glBindAttribLocation(p, kPosition, "a_position");
    glBindAttribLocation(p, kTexCoord, "a_texCoord");
    glBindAttribLocation(p, kColour, "a_colour");
    glLinkProgram(p);
    // The program keeps attached shaders alive; these calls mark them to go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char info[512] = {};
        glGetProgramInfoLog(p, sizeof info, nullptr, info);
        if (why) {
            *why = std::string("the shaders do not link: ") + info;
        }
        glDeleteProgram(p);
        return 0;
    }
    // glUniform calls write to the program in use. The sampler is set to unit 0 once, matching the
    // glActiveTexture(GL_TEXTURE0) in drawBatches.
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "u_texture"), 0);
    return p;
}

// glGetString returns null when no context is current; init recognises that case by the empty
// string.
std::string glText(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "";
}

} // namespace

// If init fails half way, the unique_ptr runs the destructor, which deletes just the objects whose
// names are not 0.
std::unique_ptr<Gles2Renderer> Gles2Renderer::create(std::string* why) {
    std::unique_ptr<Gles2Renderer> r(new Gles2Renderer());
    if (!r->init(why)) {
        return nullptr;
    }
    return r;
}

bool Gles2Renderer::init(std::string* why) {
    const std::string version = glText(GL_VERSION);
    if (version.empty()) {
        if (why) {
            *why = "no OpenGL ES context is current";
        }
        return false;
    }
    m_description = glText(GL_RENDERER) + ", " + version;
    m_plain = link(kPlainFragment, why);
    // The masked program is built only after the plain one, so a single test of m_masked covers
    // both.
    m_masked = m_plain ? link(kMaskedFragment, why) : 0;
    if (!m_masked) {
        return false;
    }
    m_plainToClip = glGetUniformLocation(m_plain, "u_toClip");
    m_maskedToClip = glGetUniformLocation(m_masked, "u_toClip");
    m_maskCentre = glGetUniformLocation(m_masked, "u_centre");
    m_maskFrom = glGetUniformLocation(m_masked, "u_from");
    m_maskTo = glGetUniformLocation(m_masked, "u_to");
    m_maskWide = glGetUniformLocation(m_masked, "u_wide");
    m_maskFrag = glGetUniformLocation(m_masked, "u_frag");

    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
    // Texture coordinates in a 2,048-texel page need highp to hit texels exactly.
    GLint range[2] = {};
    GLint precision = 0;
    glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
    // The precision is counted in bits. Below 20, or where fragment shaders have no highp and
    // report 0, the page size becomes 0 and no picture fits a page.
    m_atlasSize = precision >= 20 ? std::min(kAtlasPageSize, m_maxTextureSize) : 0;
    setAtlasLimit(kDefaultAtlasLimit);

    // Two triangles a quad, for a block of quads: a draw call starts at its first quad's indices.
    std::vector<std::uint16_t> indices(static_cast<std::size_t>(kMaxQuadsPerDraw) * 6);
    for (int q = 0; q < kMaxQuadsPerDraw; ++q) {
        // The last quad starts at vertex 16383 * 4 = 65532 and ends at 65535, the largest 16-bit
        // index.
        const auto b = static_cast<std::uint16_t>(q * 4);
        std::uint16_t* i = &indices[static_cast<std::size_t>(q) * 6];
        // The corners come in the order (0,0), (w,0), (0,h), (w,h), so the two triangles share the
        // diagonal from corner 1 to corner 2. Quad 1 gets the indices 4, 5, 6, 6, 5, 7.
        i[0] = b;
        i[1] = static_cast<std::uint16_t>(b + 1);
        i[2] = static_cast<std::uint16_t>(b + 2);
        i[3] = static_cast<std::uint16_t>(b + 2);
        i[4] = static_cast<std::uint16_t>(b + 1);
        i[5] = static_cast<std::uint16_t>(b + 3);
    }
    glGenBuffers(1, &m_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m_vertexBuffer);

    // A white texel times the vertex colour is that colour, so fills go through the same shaders
    // as pictures.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    // The default minifying filter expects mipmaps; without this setting the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    // GL keeps an error until it is asked for, so one check here covers the calls above.
    if (glGetError() != GL_NO_ERROR) {
        if (why) {
            *why = "the context refused the renderer's buffers";
        }
        return false;
    }
    return true;
}

// Needs the renderer's context to be current, unless abandonContext has run: then the names are 0
// and the lists empty, and no GL call is made.
Gles2Renderer::~Gles2Renderer() {
    for (const auto& [tex, place] : m_held) {
        // Textures may outlive the renderer; without this their destructors would call textureGone
        // on a dead object.
        tex->forgetGpuHandle(this);
        // A page index below 0 marks a picture with a texture of its own. Those in an atlas go
        // with their page further down.
        if (place.page < 0) {
            glDeleteTextures(1, &place.texture);
        }
    }
    m_held.clear();
    // Has to come before the pages are deleted, because it indexes m_pages. A page it empties gets
    // texture 0 and is skipped by the loop below.
    deleteGone();
    for (const AtlasPage& page : m_pages) {
        if (page.texture) {
            glDeleteTextures(1, &page.texture);
        }
    }
    if (m_white) {
        glDeleteTextures(1, &m_white);
    }
    if (m_vertexBuffer) {
        glDeleteBuffers(1, &m_vertexBuffer);
    }
    if (m_indexBuffer) {
        glDeleteBuffers(1, &m_indexBuffer);
    }
    if (m_plain) {
        glDeleteProgram(m_plain);
    }
    if (m_masked) {
        glDeleteProgram(m_masked);
    }
}

// For a context that no longer exists: the object names mean nothing any more, so they are dropped
// without a GL call.
void Gles2Renderer::abandonContext() {
    for (const auto& [tex, place] : m_held) {
        tex->forgetGpuHandle(this);
    }
    m_held.clear();
    // These placements refer to pages by index, so they have to go together with m_pages.
    m_gone.clear();
    m_pages.clear();
    m_white = m_vertexBuffer = m_indexBuffer = m_plain = m_masked = 0;
}

// Makes no GL call, since the context may not be current on this path; the copy is put aside for
// deleteGone, which runs at the next beginFrame.
void Gles2Renderer::textureGone(const Texture& tex, std::uint32_t handle) {
    const auto it = m_held.find(&tex);
    if (it == m_held.end()) {
        return;
    }
    if (handle) {
        m_gone.push_back(it->second);
    }
    // The key is an address that a later texture may be given again, so a stale entry would pass
    // for that texture's copy.
    m_held.erase(it);
}

void Gles2Renderer::deleteGone() {
    for (const Placement& p : m_gone) {
        if (p.page < 0) {
            glDeleteTextures(1, &p.texture);
            continue;
        }
        AtlasPage& page = m_pages[static_cast<std::size_t>(p.page)];
        // The whole slot goes back, padding and spare shelf height included, for placeInPage to
        // hand out again.
        page.free.push_back({p.x, p.y, p.w, p.h});
        if (--page.live == 0) {
            glDeleteTextures(1, &page.texture);
            // The entry is emptied but not erased, because the placements of other pages hold
            // indices into m_pages. newPage fills such a gap first.
            page = AtlasPage{};
        }
    }
    m_gone.clear();
}

// Pages whose pictures have all gone keep their entry with texture 0 and are not counted.
int Gles2Renderer::atlasPages() const {
    return static_cast<int>(
        std::count_if(m_pages.begin(), m_pages.end(), [](const AtlasPage& p) { return p.texture != 0; }));
}

void Gles2Renderer::setSurfacePixels(int width, int height) {
    // 0 stands for "not set": endFrame then uses the frame's own size.
    m_surfaceWidth = std::max(0, width);
    m_surfaceHeight = std::max(0, height);
}

// Resets everything the draw calls gather. Nothing recorded here reaches GL before endFrame, apart
// from the pictures that draws upload on the way.
void Gles2Renderer::beginFrame(Size framePixels) {
    // Old copies are deleted here because GL calls are possible at this point and no recorded
    // batch refers to them any more.
    deleteGone();
    // Sizes become whole pixels, 799.6 giving 800. A NaN ends as 0, because std::max keeps its
    // first argument when the comparison fails, and then the frame draws nothing.
    const float w = std::max(0.0f, std::round(framePixels.width));
    const float h = std::max(0.0f, std::round(framePixels.height));
    m_frame = {w, h};
    m_hasFrame = true;
    m_vertices.clear();
    m_batches.clear();
    m_masks.clear();
    m_mask = -1;
    m_hideAll = false;
    m_lastPicture = nullptr;
    m_coverQuad = -1;
    m_frameStats = FrameStats{};
    // The upload budget is measured from here, so other work done since the start of the frame
    // counts against it.
    m_frameBegan = std::chrono::steady_clock::now();
    m_frameWhole = true;
}

// Draws one small frame into a scratch target, so that what a driver puts off until a first draw
// happens now: both programs, both blend modes, and drawing without blending.
void Gles2Renderer::warmUp() {
    GLint bound = 0;
    // The caller's framebuffer is remembered because endFrame binds the scratch one, and deleting
    // that leaves framebuffer 0 bound.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    Gles2Target* target = m_target;
    {
        Gles2Target scratch;
        m_target = &scratch;
        // 2 * 2 * 4 = 16 bytes. An alpha of 128 keeps this picture on the blended path; the 255 of
        // the next one allows the unblended path.
        RefPtr<Texture> tex(Texture::create(2, 2, std::vector<std::uint8_t>(16, 128), "warm-up"));
        RefPtr<Texture> opaque(Texture::create(2, 2, std::vector<std::uint8_t>(16, 255), "warm-up opaque"));
        if (tex) {
            // A slightly turned placement with determinant 6 * -6 - 1 * -1 = -35, well away from
            // the 0 that drawTexture rejects.
            const AffineTransform place{6, 1, -1, -6, 4, 12};
            beginFrame({16, 16});
            for (const bool masked : {false, true}) {
                if (masked) {
                    beginSectorMask({8, 8}, 30, 200);
                }
                drawTexture(*tex, place, {1, 1, 1, 1}, BlendMode::Normal);
                drawTexture(*tex, place, {1, 1, 1, 0.5f}, BlendMode::Additive);
                fillRect({1, 1, 4, 4}, {1, 0, 0, 0.5f});
                if (!masked && opaque) {
                    // Without blending: its own shader variant on llvmpipe.
                    drawTexture(*opaque, place, {1, 1, 1, 1}, BlendMode::Normal);
                    fillRect({1, 1, 4, 4}, {1, 0, 0, 1});
                }
                if (masked) {
                    endMask();
                }
            }
            endFrame();
            // Waits for the GPU, so that the cost falls here and not in the next real frame.
            glFinish();
        }
        // Restored inside the block, before `scratch` is destroyed, so m_target never points at a
        // dead target.
        m_target = target;
    } // the picture's GPU copy goes at the next beginFrame
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    // The trial frame's counts are not left behind as the last frame's.
    m_last = FrameStats{};
}

// True once the whole picture is on the GPU. False may just mean that the budget stopped it, and a
// later call then goes on from the rows already sent.
bool Gles2Renderer::upload(const Texture& tex) {
    return placementFor(tex) != nullptr;
}

// Returns where the picture lies on the GPU, uploading it first if needed. Null means "do not draw
// it now": it is too large, it failed, or the budget is spent, and in the last case the frame is
// also marked as not whole.
const Gles2Renderer::Placement* Gles2Renderer::placementFor(const Texture& tex) {
    if (tex.gpuHandle(this)) {
        const auto it = m_held.find(&tex);
        if (it != m_held.end()) {
            // rowsUp is below 0 when the picture is complete; otherwise it counts the rows sent so
            // far, and uploading resumes there.
            if (it->second.rowsUp < 0) {
                return &it->second;
            }
            if (budgetSpent()) {
                return nullptr;
            }
            ++m_frameStats.uploads;
            return uploadRows(tex, it->second) ? &it->second : nullptr;
        }
    }
    const int w = tex.width();
    const int h = tex.height();
    if (w <= 0 || h <= 0) {
        return nullptr;
    }
    if (w > m_maxTextureSize || h > m_maxTextureSize) {
        if (!m_warnedTooLarge) {
            // The message is written once per renderer, whichever picture causes it, so a draw
            // repeated each frame does not fill the log.
            m_warnedTooLarge = true;
            log::write("Gles2Renderer: picture %s is larger than %d pixels, not drawn", tex.name().c_str(),
                       m_maxTextureSize);
        }
        return nullptr;
    }
    // Asked before pixels(), because decoding, or waiting for a worker, can take longer than the
    // upload itself.
    if (budgetSpent()) {
        return nullptr;
    }
    const std::vector<std::uint8_t>& texels = tex.pixels();
    if (texels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
        return nullptr;
    }
    Placement place;
    // A picture that is too large for the atlas, or finds no room in it, gets a texture of its
    // own.
    if (w > m_atlasLimit || h > m_atlasLimit || !placeInAtlas(w, h, texels, place)) {
        GLuint handle = 0;
        glGenTextures(1, &handle);
        if (!handle) {
            return nullptr;
        }
        glBindTexture(GL_TEXTURE_2D, handle);
        // Any size: no mipmaps and clamped edges are what ES 2.0 allows without powers of two.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Under a budget its rows follow in strips (one upload of a wide background is a long
        // task on a slow phone).
        const bool strips = m_uploadBudget > 0;
        // With null data GL just reserves the memory; uploadRows then fills it from row 0.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     strips ? nullptr : texels.data());
        place.texture = handle;
        place.rowsUp = strips ? 0 : -1;
    }
    // For a picture in the atlas this is the page's texture, shared with others; the exact place
    // is kept in m_held.
    tex.setGpuHandle(this, place.texture);
    Placement& held = m_held[&tex] = place;
    ++m_frameStats.uploads;
    // The first strips go at once, so a small picture is usually complete, and drawn, in the same
    // frame even under a budget.
    if (held.rowsUp >= 0) {
        return uploadRows(tex, held) ? &held : nullptr;
    }
    // Done after the texels have been handed to GL; `texels` refers to the very buffer that this
    // empties.
    if (m_releasePixels) {
        tex.releasePixels();
    }
    return &held;
}

// The budget is in seconds; 0 or less means no limit.
bool Gles2Renderer::overUploadBudget() const {
    return m_uploadBudget > 0 &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - m_frameBegan).count() >
               m_uploadBudget;
}

bool Gles2Renderer::budgetSpent() {
    // The frame's first upload always goes: a picture bigger than the budget still comes.
    if (m_frameStats.uploads > 0 && overUploadBudget()) {
        // A refusal spoils the whole frame: endFrame then draws nothing rather than show a picture
        // missing.
        m_frameWhole = false;
        return true;
    }
    return false;
}

// Sends rows until the picture is complete or the time is up. The loop tests at its end, so each
// call sends at least one strip and a picture gets finished however small the budget is.
bool Gles2Renderer::uploadRows(const Texture& tex, Placement& held) {
    const int w = tex.width();
    const int h = tex.height();
    const std::vector<std::uint8_t>& texels = tex.pixels();
    glBindTexture(GL_TEXTURE_2D, held.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // A picture 1024 wide has 4096 bytes a row, so a strip is 256 rows, and 600 rows go as 256,
    // 256 and 88. The lower limit of 1 keeps very wide pictures moving.
    const int strip = std::max(1, (1 << 20) / (w * 4)); // about a megabyte
    do {
        const int n = std::min(strip, h - held.rowsUp);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, held.rowsUp, w, n, GL_RGBA, GL_UNSIGNED_BYTE,
                        texels.data() +
                            static_cast<std::size_t>(held.rowsUp) * static_cast<std::size_t>(w) * 4);
        held.rowsUp += n;
    } while (held.rowsUp < h && !overUploadBudget());
    if (held.rowsUp < h) {
        m_frameWhole = false;
        return false;
    }
    // Marks the picture complete. Its decoded pixels were needed until now, since each later strip
    // reads from them.
    held.rowsUp = -1;
    if (m_releasePixels) {
        tex.releasePixels();
    }
    return true;
}

bool Gles2Renderer::placeInPage(AtlasPage& page, int w, int h, Slot& out) const {
    // A place a picture left, if one fits (the game's pictures stay, so this is rare).
    for (std::size_t i = 0; i < page.free.size(); ++i) {
        if (page.free[i].w >= w && page.free[i].h >= h) {
            // The slot is handed out whole even when it is larger than needed, so it comes back at
            // its full size when this picture goes.
            out = page.free[i];
            // The order of free slots does not matter, so the last one fills the gap and nothing
            // is shifted.
            page.free[i] = page.free.back();
            page.free.pop_back();
            return true;
        }
    }
    // Else a shelf of about the picture's height with room left, else a new shelf.
    for (Shelf& shelf : page.shelves) {
        // For a height of 40 a shelf from 40 to 54 rows is accepted (40 + 10 + 4), which limits
        // the rows wasted above a low picture.
        if (shelf.height >= h && shelf.height <= h + h / 4 + 4 && shelf.nextX + w <= m_atlasSize) {
            // The slot takes the shelf's height, not the picture's, so that a taller picture may
            // use it later.
            out = {shelf.nextX, shelf.y, w, shelf.height};
            shelf.nextX += w;
            return true;
        }
    }
    if (page.nextY + h > m_atlasSize) {
        return false;
    }
    // The new shelf's first free column is w, because this picture takes its left end.
    page.shelves.push_back({page.nextY, h, w});
    out = {0, page.nextY, w, h};
    page.nextY += h;
    return true;
}

int Gles2Renderer::newPage() {
    // A page emptied by deleteGone is filled before the list grows, so the indices in use do not
    // move.
    auto it = std::find_if(m_pages.begin(), m_pages.end(), [](const AtlasPage& p) { return p.texture == 0; });
    if (it == m_pages.end()) {
        it = m_pages.insert(m_pages.end(), AtlasPage{});
    }
    GLuint handle = 0;
    glGenTextures(1, &handle);
    if (!handle) {
        return -1;
    }
    glBindTexture(GL_TEXTURE_2D, handle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_atlasSize, m_atlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // A driver may be unable to provide the memory for a page. The entry then keeps texture 0,
    // counts as empty, and is tried again next time.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &handle);
        return -1;
    }
    it->texture = handle;
    // The white block opens the first shelf.
    Slot white{};
    // On an empty page this slot is at (0, 0), and fillRect relies on that. It is not added to
    // `live`, so a page holding nothing but its white block can still be deleted.
    placeInPage(*it, kWhiteBlock, kWhiteBlock, white);
    const std::vector<std::uint8_t> texels(kWhiteBlock * kWhiteBlock * 4, 255);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, white.x, white.y, kWhiteBlock, kWhiteBlock, GL_RGBA, GL_UNSIGNED_BYTE,
                    texels.data());
    return static_cast<int>(it - m_pages.begin());
}

// Tries the pages in order, then a new one. On false nothing has been uploaded for the picture,
// and placementFor gives it a texture of its own.
bool Gles2Renderer::placeInAtlas(int w, int h, const std::vector<std::uint8_t>& texels, Placement& out) {
    const int pw = w + 2 * kPad;
    const int ph = h + 2 * kPad;
    Slot slot{};
    int page = -1;
    for (std::size_t i = 0; i < m_pages.size() && page < 0; ++i) {
        if (m_pages[i].texture && placeInPage(m_pages[i], pw, ph, slot)) {
            page = static_cast<int>(i);
        }
    }
    if (page < 0) {
        page = newPage();
        if (page < 0 || !placeInPage(m_pages[static_cast<std::size_t>(page)], pw, ph, slot)) {
            return false;
        }
    }
    // The picture with its first and last rows and columns repeated once around it.
    const auto rowBytes = static_cast<std::size_t>(pw) * 4;
    // The buffer is a member, so once it has grown to the largest picture it is not allocated
    // again.
    m_padded.resize(rowBytes * static_cast<std::size_t>(ph));
    for (int y = 0; y < ph; ++y) {
        // Clamping makes the border: with h = 6 the padded rows 0 to 7 read the rows 0, 0, 1, 2,
        // 3, 4, 5, 5.
        const int sy = std::clamp(y - kPad, 0, h - 1);
        const std::uint8_t* src = &texels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) * 4];
        std::uint8_t* dst = &m_padded[static_cast<std::size_t>(y) * rowBytes];
        for (int x = 0; x < pw; ++x) {
            const std::size_t sx = static_cast<std::size_t>(std::clamp(x - kPad, 0, w - 1)) * 4;
            std::copy(src + sx, src + sx + 4, dst + static_cast<std::size_t>(x) * 4);
        }
    }
    AtlasPage& p = m_pages[static_cast<std::size_t>(page)];
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, slot.y, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, m_padded.data());
    // Counts the pictures on the page; deleteGone takes one off for each that leaves and deletes
    // the page at 0.
    ++p.live;
    const auto size = static_cast<float>(m_atlasSize);
    out.texture = p.texture;
    out.page = page;
    out.x = slot.x;
    out.y = slot.y;
    out.w = slot.w;
    out.h = slot.h;
    // Content (0,0) is the picture's bottom-left: its last row.
    out.uv[0] = static_cast<float>(slot.x + kPad) / size;
    // Larger than uv[3], since v grows down the stored rows. A picture 6 high in a slot at y = 200
    // has its bottom at 207 and its top at 201, both divided by the page size.
    out.uv[1] = static_cast<float>(slot.y + kPad + h) / size;
    out.uv[2] = static_cast<float>(slot.x + kPad + w) / size;
    out.uv[3] = static_cast<float>(slot.y + kPad) / size;
    return true;
}

// Reads corners 0 to 2 and takes the quad for a parallelogram, as fills and whole pictures under
// an affine transform are.
bool Gles2Renderer::coversFrame(const Vec2 corners[4]) const {
    // The frame's corners in the quad's own coordinates (0..1 along its two edges): all inside, so
    // every fragment centre (half a surface pixel in from the frame's edge, or more) is covered.
    const double ex = corners[1].x - corners[0].x;
    const double ey = corners[1].y - corners[0].y;
    const double fx = corners[2].x - corners[0].x;
    const double fy = corners[2].y - corners[0].y;
    const double det = ex * fy - ey * fx;
    // Written as a negation so that a NaN is rejected too, along with a quad squashed to a line,
    // by which the divisions below would fail.
    if (!(std::fabs(det) > 1e-6)) {
        return false;
    }
    // Allows for float rounding in the corners: on an edge of 2000 pixels it is 0.02 pixels, far
    // less than the half pixel to the nearest fragment centre.
    constexpr double kSlack = 1e-5;
    const double w = m_frame.width;
    const double h = m_frame.height;
    const double points[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    for (const auto& pt : points) {
        const double dx = pt[0] - corners[0].x;
        const double dy = pt[1] - corners[0].y;
        // Cramer's rule, with s along the edge from corner 0 to 1 and t along the one from 0 to 2.
        // For a fill from x = -10 to 810 and y = 0 to 600, the frame's corner (0, 0) gives s =
        // 10/820 and t = 0, which is inside.
        const double s = (dx * fy - dy * fx) / det;
        const double t = (ex * dy - ey * dx) / det;
        if (s < -kSlack || s > 1 + kSlack || t < -kSlack || t > 1 + kSlack) {
            return false;
        }
    }
    return true;
}

void Gles2Renderer::addQuad(std::uint32_t texture, const void* picture, BlendMode blend,
                            const Vec2 corners[4], const Vec2 texCoords[4], Color4 c, bool opaque) {
    // Fills pass a null picture and m_lastPicture starts as null, so the first quad needs its own
    // test to be counted as a run.
    if (picture != m_lastPicture || m_frameStats.quads == 0) {
        ++m_frameStats.textureRuns;
        m_lastPicture = picture;
    }
    ++m_frameStats.quads;
    // Every quad adds four vertices, so this is its number within the frame, which batches and
    // m_coverQuad refer to.
    const auto quad = static_cast<int>(m_vertices.size() / 4);
    // Blending stays only where it changes something: an opaque quad over the whole frame hides
    // everything before it.
    opaque = opaque && blend == BlendMode::Normal && toByte(c.a) == 255 && m_mask < 0;
    if (opaque && coversFrame(corners)) {
        // A later covering quad replaces an earlier one, so drawBatches can start at the last.
        m_coverQuad = quad;
    }
    // Only the newest batch may be extended: adding to an older one would draw this quad below
    // things recorded after them.
    Batch* last = m_batches.empty() ? nullptr : &m_batches.back();
    // An opaque quad joins a blended batch (blending it changes nothing) rather than cost a draw call.
    if (!last || last->texture != texture || last->blend != blend || last->mask != m_mask) {
        m_batches.push_back(Batch{texture, blend, m_mask, quad, 0, opaque});
        last = &m_batches.back();
    }
    // One quad that needs blending switches it on for the whole batch.
    last->opaque = last->opaque && opaque;
    ++last->quads;
    const std::uint8_t r = toByte(c.r);
    const std::uint8_t g = toByte(c.g);
    const std::uint8_t b = toByte(c.b);
    const std::uint8_t a = toByte(c.a);
    // Corners: content (0,0), (w,0), (0,h), (w,h) of what is drawn.
    for (int i = 0; i < 4; ++i) {
        // Colours are stored as bytes, already premultiplied by the callers; the shader gets them
        // back as 0 to 1.
        m_vertices.push_back({corners[i].x, corners[i].y, texCoords[i].x, texCoords[i].y, r, g, b, a});
    }
}

// Checks the placement before the picture is touched, so a draw that cannot show anything causes
// no decoding or upload.
void Gles2Renderer::drawTexture(const Texture& tex, const AffineTransform& toFrame, Color4 tint,
                                BlendMode blend) {
    if (!m_hasFrame || m_hideAll || tex.width() <= 0 || tex.height() <= 0 || !(tint.a > 0) ||
        m_frame.width <= 0 || m_frame.height <= 0) {
        return;
    }
    // Computed in double, so the products of large or nearly equal floats keep enough digits for
    // the test against 0.
    const double det =
        static_cast<double>(toFrame.a) * toFrame.d - static_cast<double>(toFrame.b) * toFrame.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) {
        return;
    }
    const auto fw = static_cast<float>(tex.width());
    const auto fh = static_cast<float>(tex.height());
    // A finite determinant does not rule out an infinite offset, so the placed corners are checked
    // as well.
    for (const Vec2& c :
         {toFrame.apply({0, 0}), toFrame.apply({fw, 0}), toFrame.apply({0, fh}), toFrame.apply({fw, fh})}) {
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) {
            return;
        }
    }
    // Uploading decodes the picture, which tells what of it is visible.
    const Placement* place = placementFor(tex);
    if (!place) {
        return;
    }
    // Only the visible parts are drawn, each a quad from the columns of its bottom row of texels to
    // those of its top one. Where two parts meet, both take the columns of either there, so that they
    // share that edge exactly: no pixel centre on it is drawn twice or left out, however the picture
    // is turned.
    const std::span<const TexelBox> parts = tex.visible().parts();
    if (parts.empty()) {
        return;
    }
    const float alpha = std::clamp(tint.a, 0.0f, 1.0f);
    // The shader multiplies premultiplied texels, so the tint has to be premultiplied too: (1,
    // 0.5, 0) at alpha 0.5 becomes (0.5, 0.25, 0, 0.5).
    const Color4 colour{tint.r * alpha, tint.g * alpha, tint.b * alpha, alpha};
    const auto texCoord = [&](int x, int y) {
        // Content v runs up, the stored rows down: the content's bottom is the texture's last row.
        return Vec2{between(place->uv[0], place->uv[2], x, tex.width()),
                    between(place->uv[1], place->uv[3], y, tex.height())};
    };
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const TexelBox& box = parts[i];
        int lowX0 = box.x0;
        int lowX1 = box.x1;
        int highX0 = box.x0;
        int highX1 = box.x1;
        for (const TexelBox& other : parts) {
            // If this box spans x 10 to 20 and the one below it, ending at the same row, spans 5
            // to 15, both use 5 to 20 on the shared edge. The added corners hold zero texels, so
            // the wider quads change no further pixels.
            if (other.y1 == box.y0) {
                lowX0 = std::min(lowX0, other.x0);
                lowX1 = std::max(lowX1, other.x1);
            }
            if (other.y0 == box.y1) {
                highX0 = std::min(highX0, other.x0);
                highX1 = std::max(highX1, other.x1);
            }
        }
        const Vec2 content[4] = {{static_cast<float>(lowX0), static_cast<float>(box.y0)},
                                 {static_cast<float>(lowX1), static_cast<float>(box.y0)},
                                 {static_cast<float>(highX0), static_cast<float>(box.y1)},
                                 {static_cast<float>(highX1), static_cast<float>(box.y1)}};
        const Vec2 corners[4] = {toFrame.apply(content[0]), toFrame.apply(content[1]),
                                 toFrame.apply(content[2]), toFrame.apply(content[3])};
        // Each coordinate depends linearly on its content point, so a quad wider at one end still
        // shows the picture undistorted across both triangles.
        const Vec2 texCoords[4] = {texCoord(lowX0, box.y0), texCoord(lowX1, box.y0), texCoord(highX0, box.y1),
                                   texCoord(highX1, box.y1)};
        // The picture's address, not the texture name, tells runs apart, since several pictures
        // share an atlas page.
        addQuad(place->texture, &tex, blend, corners, texCoords, colour, tex.opaque());
    }
}

void Gles2Renderer::fillRect(const Rect& r, Color4 color) {
    // The negated test also turns away a NaN alpha.
    if (!m_hasFrame || m_hideAll || !(color.a > 0) || m_frame.width <= 0 || m_frame.height <= 0) {
        return;
    }
    const float x0 = r.minX();
    const float x1 = r.maxX();
    const float y0 = r.minY();
    const float y1 = r.maxY();
    // A rectangle of no or negative size covers nothing, as in the software renderer.
    if (!std::isfinite(x0 + x1 + y0 + y1) || !(x1 > x0) || !(y1 > y0)) {
        return;
    }
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    // The white texel, or the white block of the atlas page the last batch draws from (its
    // centre: every bilinear sample there is white), so that fills join runs of small pictures.
    std::uint32_t texture = m_white;
    float at = 0.5f;
    if (!m_batches.empty()) {
        for (const AtlasPage& page : m_pages) {
            if (page.texture && page.texture == m_batches.back().texture) {
                texture = page.texture;
                // The centre of the 3-texel block at the page's corner, 1.5 texels in: 1.5/2048 on
                // a full-size page.
                at = (static_cast<float>(kWhiteBlock) / 2.0f) / static_cast<float>(m_atlasSize);
            }
        }
    }
    const Vec2 texCoords[4] = {{at, at}, {at, at}, {at, at}, {at, at}};
    const float alpha = std::clamp(color.a, 0.0f, 1.0f);
    // Passed as opaque whatever the colour; addQuad withdraws that when the alpha byte is below
    // 255 or a mask is on.
    addQuad(texture, nullptr, BlendMode::Normal, corners, texCoords,
            Color4{color.r * alpha, color.g * alpha, color.b * alpha, alpha}, true);
}

// Sets one of three states: no mask for a full turn, everything hidden for an empty slice, or an
// index into m_masks. Draws copy the index, so a later mask does not affect quads already
// recorded.
void Gles2Renderer::beginSectorMask(Vec2 centre, float fromDegrees, float sweepDegrees) {
    m_hideAll = false;
    m_mask = -1;
    if (sweepDegrees >= 360.0f) {
        return;
    }
    // Also catches a negative or NaN sweep, which hides everything.
    if (!(sweepDegrees > 0.0f)) {
        m_hideAll = true;
        return;
    }
    // Up to 180 degrees a point must lie on the inner side of both edges; beyond that, one of the
    // two is enough, and `wide` selects this test. Starting at 30 with a sweep of 200, the second
    // edge is at 230 degrees and `wide` is true.
    m_masks.push_back(
        Mask{centre, direction(fromDegrees), direction(fromDegrees + sweepDegrees), sweepDegrees > 180.0f});
    m_mask = static_cast<int>(m_masks.size()) - 1;
}

void Gles2Renderer::endMask() {
    m_mask = -1;
    m_hideAll = false;
}

void Gles2Renderer::endFrame() {
    // A second endFrame without a new beginFrame does nothing and leaves the last statistics
    // alone.
    if (!m_hasFrame) {
        return;
    }
    m_hasFrame = false;
    const float fw = m_frame.width;
    const float fh = m_frame.height;
    m_frameStats.drawCalls = 0;
    // A frame that lacks a picture for want of upload time is given up before any drawing, so the
    // surface is not touched; m_last still reports its uploads.
    if (fw <= 0 || fh <= 0 || !m_frameWhole) {
        m_last = m_frameStats;
        return;
    }
    int vw = m_surfaceWidth > 0 ? m_surfaceWidth : static_cast<int>(fw);
    int vh = m_surfaceHeight > 0 ? m_surfaceHeight : static_cast<int>(fh);
    if (m_target) {
        // Binds the target's framebuffer, so this must precede the viewport and the clear. The
        // target has the frame's size and the surface's size is ignored.
        if (!m_target->bind(static_cast<int>(fw), static_cast<int>(fh))) {
            m_last = m_frameStats;
            return;
        }
        vw = static_cast<int>(fw);
        vh = static_cast<int>(fh);
    }
    glViewport(0, 0, vw, vh);
    // Other code may share the context, so the state is set rather than assumed. The scissor and
    // the colour mask matter to the clear as well, hence their place before it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A quad that overwrites the whole frame leaves nothing of the clear.
    m_frameStats.cleared = m_coverQuad < 0;
    if (m_frameStats.cleared) {
        glClearColor(std::clamp(m_clear.r, 0.0f, 1.0f), std::clamp(m_clear.g, 0.0f, 1.0f),
                     std::clamp(m_clear.b, 0.0f, 1.0f), 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (!m_batches.empty()) {
        drawBatches(fw, fh, vw, vh);
    }
    m_last = m_frameStats;
}

// Uploads the vertices once, then walks the batches in the order recorded, changing GL state just
// where it differs from the batch before.
void Gles2Renderer::drawBatches(float fw, float fh, int vw, int vh) {
    const std::size_t bytes = m_vertices.size() * sizeof(Vertex);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    // The whole store in one call: a driver gives it fresh memory when last frame's draws still
    // read the old (no wait), or writes in place when they are done (Mesa: no allocation).
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), m_vertices.data(), GL_STREAM_DRAW);

    // Frame pixels (y down) to clip space (y up).
    const float toClip[4] = {2.0f / fw, -2.0f / fh, -1.0f, 1.0f};
    // Uniforms go to the program in use, so each program is selected before its own values are
    // set.
    glUseProgram(m_plain);
    glUniform4fv(m_plainToClip, 1, toClip);
    if (!m_masks.empty()) {
        glUseProgram(m_masked);
        glUniform4fv(m_maskedToClip, 1, toClip);
        // The mask is tested in frame pixels, whatever the surface's own pixels are.
        glUniform3f(m_maskFrag, fw / static_cast<float>(vw), fh / static_cast<float>(vh),
                    static_cast<float>(vh));
    }
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
    glEnableVertexAttribArray(kColour);
    glActiveTexture(GL_TEXTURE0);

    // Values no batch can have, so the first one drawn sets each state it needs instead of
    // trusting what GL held before.
    GLuint program = 0;
    GLuint texture = 0;
    int blend = -1;
    int blending = -1;
    int mask = -1;
    int boundBlock = -1;
    // With the covering quad at 7, quads 0 to 6 are hidden and drawing starts at 7; without one,
    // -1 becomes 0.
    const int from = std::max(0, m_coverQuad);
    m_frameStats.hiddenQuads = from;
    for (const Batch& b : m_batches) {
        if (b.firstQuad + b.quads <= from) {
            continue; // all under the quad that covers the frame
        }
        if (static_cast<int>(!b.opaque) != blending) {
            blending = b.opaque ? 0 : 1;
            if (b.opaque) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
            }
        }
        const GLuint want = b.mask >= 0 ? m_masked : m_plain;
        if (want != program) {
            program = want;
            glUseProgram(program);
        }
        // A program keeps its uniforms while another is in use, so going to plain batches and back
        // to the same mask needs no new values.
        if (b.mask >= 0 && b.mask != mask) {
            mask = b.mask;
            const Mask& m = m_masks[static_cast<std::size_t>(mask)];
            glUniform2f(m_maskCentre, m.centre.x, m.centre.y);
            glUniform2f(m_maskFrom, m.from.x, m.from.y);
            glUniform2f(m_maskTo, m.to.x, m.to.y);
            glUniform1f(m_maskWide, m.wide ? 1.0f : 0.0f);
        }
        if (b.texture != texture) {
            texture = b.texture;
            glBindTexture(GL_TEXTURE_2D, texture);
        }
        if (static_cast<int>(b.blend) != blend) {
            blend = static_cast<int>(b.blend);
            if (b.blend == BlendMode::Additive) {
                // Colours add up; the frame's alpha stays as it is.
                glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
            } else {
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
        }
        // The attributes point at the start of a block of kMaxQuadsPerDraw quads and stay there
        // while batches fall inside it; a batch reaching into the next block is split.
        int quad = std::max(b.firstQuad, from);
        const int end = b.firstQuad + b.quads;
        // Counts from `quad`, so the hidden quads at the front of a batch are left out.
        m_frameStats.unblendedQuads += b.opaque ? end - quad : 0;
        while (quad < end) {
            const int block = quad / kMaxQuadsPerDraw;
            if (block != boundBlock) {
                boundBlock = block;
                pointAttributes(static_cast<std::size_t>(block) * kMaxQuadsPerDraw);
            }
            // ES 2.0 has no base vertex for indexed draws, hence the split. Quads 16380 to 16390
            // go as four from index 98280 in block 0, then seven from index 0 in block 1.
            const int upTo = std::min(end, (block + 1) * kMaxQuadsPerDraw);
            const std::size_t firstIndex = static_cast<std::size_t>(quad - block * kMaxQuadsPerDraw) * 6;
            // With an index buffer bound, the pointer argument is a byte offset into it.
            glDrawElements(GL_TRIANGLES, (upTo - quad) * 6, GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(firstIndex * sizeof(std::uint16_t)));
            ++m_frameStats.drawCalls;
            quad = upTo;
        }
    }
    glDisable(GL_BLEND);
    glDisableVertexAttribArray(kPosition);
    glDisableVertexAttribArray(kTexCoord);
    glDisableVertexAttribArray(kColour);
}

// Aims the attributes at a block's first vertex, so its indices can start from 0 again. The vertex
// buffer must be bound at this point, because each pointer call records the current one.
void Gles2Renderer::pointAttributes(std::size_t firstQuad) {
    const std::size_t first = firstQuad * 4 * sizeof(Vertex);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(first + offsetof(Vertex, x)));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(first + offsetof(Vertex, u)));
    // GL_TRUE maps the bytes 0 to 255 onto 0 to 1.
    glVertexAttribPointer(kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(first + offsetof(Vertex, r)));
}

// --- the off-screen target

Gles2Target::~Gles2Target() {
    if (m_framebuffer) {
        glDeleteFramebuffers(1, &m_framebuffer);
    }
    if (m_texture) {
        glDeleteTextures(1, &m_texture);
    }
}

// Leaves the framebuffer bound on success. Storage is made at the first call and again when the
// size changes.
bool Gles2Target::bind(int width, int height) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    if (!m_framebuffer) {
        glGenFramebuffers(1, &m_framebuffer);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    // The same size needs no new storage, but the framebuffer above still had to be bound.
    if (width == m_width && height == m_height && m_texture) {
        return true;
    }
    if (!m_texture) {
        glGenTextures(1, &m_texture);
    }
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Without clamped edges, ES 2.0 treats a texture whose sides are not powers of two as
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Forgetting the size makes the next bind build the storage again instead of taking the
        // early return, and makes read() return false.
        m_width = 0;
        m_height = 0;
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

// Copies the last frame drawn here and leaves this framebuffer bound. After a false from the GL
// error check, `out` has been resized but its contents do not count.
bool Gles2Target::read(std::vector<std::uint8_t>& out) {
    if (!m_framebuffer || m_width <= 0 || m_height <= 0) {
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(m_width) * 4;
    out.resize(rowBytes * static_cast<std::size_t>(m_height));
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    // Four bytes a pixel make each row a multiple of 4, so GL adds no padding and the rows lie
    // rowBytes apart.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    if (glGetError() != GL_NO_ERROR) {
        return false;
    }
    // GL's rows go up from the bottom; frames in memory go down from the top.
    m_row.resize(rowBytes);
    // Swaps rows in pairs from the outside in: for height 5, 0 with 4 and 1 with 3, while the
    // middle row stays.
    for (int y = 0; y < m_height / 2; ++y) {
        std::uint8_t* top = &out[static_cast<std::size_t>(y) * rowBytes];
        std::uint8_t* bottom = &out[static_cast<std::size_t>(m_height - 1 - y) * rowBytes];
        std::copy(top, top + rowBytes, m_row.data());
        std::copy(bottom, bottom + rowBytes, top);
        std::copy(m_row.data(), m_row.data() + rowBytes, bottom);
    }
    return true;
}

} // namespace eng
