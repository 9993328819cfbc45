/*
 * Implements the Gpu interface on an OpenGL 4.5 core context made through SDL, working on objects
 * directly by name. CreateGlGpu makes the context current, keeps the driver's libraries loaded
 * and, with a reporter installed, routes GL errors to it. GlGpu then fixes shared state once: one
 * program pipeline whose stages each draw replaces, one framebuffer whose colour attachments
 * attached_ mirrors, and one sampler on every unit. Render textures get their storage late,
 * through Back, which clears, draws and reads call first. The window is drawn with an upper-left
 * clip origin so pictures keep their top row first; scissors and readbacks convert its rows.
 */
#include "platform/gl/gl_gpu.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Trel::platform {

namespace {

// Made on first use: a test installs its reporter while static objects are
// still being made.
struct InstalledReporter {
    std::mutex mutex;
    GpuErrorReporter reporter;
};

// A function-local static, built on the first call whatever order static objects are made in.
InstalledReporter& Installed() {
    static InstalledReporter installed;
    return installed;
}

// Copied under the lock, so the reporter runs with the mutex released and may itself install
// another.
GpuErrorReporter CurrentReporter() {
    InstalledReporter& installed = Installed();
    std::lock_guard lock(installed.mutex);
    return installed.reporter;
}

void GLAPIENTRY ReportGlError(GLenum, GLenum type, GLuint, GLenum, GLsizei length,
                              const GLchar* message, const void*) {
    if (type != GL_DEBUG_TYPE_ERROR)
        return;
    // A negative length means the message ends at its terminating NUL.
    if (const GpuErrorReporter reporter = CurrentReporter())
        reporter(length < 0 ? std::string(message) : std::string(message, size_t(length)));
}

// Synchronous, so the report comes from inside the call that failed; only
// errors, not the driver's performance notes.
void ReportErrorsOfThisContext() {
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(ReportGlError, nullptr);
    // All messages are turned off first, then errors back on; the later call wins for the messages
    // both calls name.
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_ERROR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
}

GLenum GlFactor(BlendFactor factor) {
    switch (factor) {
    case BlendFactor::zero:
        return GL_ZERO;
    case BlendFactor::one:
        return GL_ONE;
    case BlendFactor::sourceAlpha:
        return GL_SRC_ALPHA;
    case BlendFactor::inverseSourceAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    }
    // A value outside the enumeration blends as one.
    return GL_ONE;
}

GLenum GlStage(ShaderStage stage) {
    return stage == ShaderStage::vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER;
}

int MipLevels(int width, int height) {
    int levels = 1;
    // One level per halving down to 1: 256 × 64 gives 9 levels (256, 128, …, 1).
    for (int size = std::max(width, height); size > 1; size /= 2)
        ++levels;
    return levels;
}

class GlGpu final : public Gpu {
  public:
    // Needs the context current, as CreateGlGpu leaves it.
    GlGpu(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {
        glCreateProgramPipelines(1, &pipeline_);
        glCreateFramebuffers(1, &drawFramebuffer_);
        // The one sampler every texture slot uses.
        glCreateSamplers(1, &sampler_);
        // Immutable storage keeps a single-level texture complete, so this filter also serves
        // textures made without smaller levels.
        glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
            glSamplerParameteri(sampler_, wrap, GL_CLAMP_TO_EDGE);
        for (GLuint unit = 0; unit < textureSlots; ++unit)
            glBindSampler(unit, sampler_);
        glBindProgramPipeline(pipeline_);
        // Counter-clockwise triangles face front; back faces are culled once DrawIndexed enables
        // culling.
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        // No depth test, so draws land in the order they are issued.
        glDisable(GL_DEPTH_TEST);
        // Blending stays on for good, and each draw sets its own factors.
        glEnable(GL_BLEND);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        // Zero formats leaves binaryFormats_ empty: ProgramBinary then returns nothing, and
        // ProgramFromBinary accepts no binary.
        if (formats > 0) {
            binaryFormats_.resize(static_cast<size_t>(formats));
            glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, binaryFormats_.data());
        }
    }

    ~GlGpu() override {
        glDeleteSamplers(1, &sampler_);
        glDeleteFramebuffers(1, &drawFramebuffer_);
        glDeleteProgramPipelines(1, &pipeline_);
        SDL_GL_DeleteContext(context_);
    }

    std::string RendererName() const override {
        const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        return name ? name : "";
    }

    int MaxTextureSize() const override { return maxTextureSize_; }

    // Makes a separable program of one stage from GLSL source. The link is tried only when
    // compilation worked. On failure it returns 0 with the shader's compile log or the program's
    // link log, and both objects are deleted.
    GpuName CreateProgram(ShaderStage stage, const std::string& glsl, std::string& log) override {
        // What glCreateShaderProgramv does, but for the hint, which some
        // drivers need before the link to keep a binary to hand out.
        const GLuint shader = glCreateShader(GlStage(stage));
        const char* text = glsl.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        const GLuint program = glCreateProgram();
        glProgramParameteri(program, GL_PROGRAM_SEPARABLE, GL_TRUE);
        glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
        GLint compiled = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (compiled == GL_TRUE) {
            glAttachShader(program, shader);
            glLinkProgram(program);
            // Detached after linking: the program keeps its linked code, and the shader can be
            // deleted.
            glDetachShader(program, shader);
        }
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (compiled == GL_TRUE && linked == GL_TRUE) {
            glDeleteShader(shader);
            return program;
        }
        GLint length = 0;
        if (compiled == GL_TRUE) {
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            // At least one character, so data() is writable even when the driver reports no log.
            log.assign(static_cast<size_t>(std::max(length, 1)), '\0');
            glGetProgramInfoLog(program, length, nullptr, log.data());
        } else {
            glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
            log.assign(static_cast<size_t>(std::max(length, 1)), '\0');
            glGetShaderInfoLog(shader, length, nullptr, log.data());
        }
        glDeleteShader(shader);
        glDeleteProgram(program);
        return 0;
    }

    // Vendor, renderer, version and GLSL version, one per line, then the binary format numbers: a
    // value that changes whenever any of them does.
    std::string DriverIdentity() const override {
        std::string identity;
        for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
            const auto* text = reinterpret_cast<const char*>(glGetString(name));
            identity += text ? text : "";
            identity += '\n';
        }
        for (GLint format : binaryFormats_)
            identity += std::to_string(format) + ' ';
        return identity;
    }

    // A binary is its format, four bytes, then the driver's bytes.
    std::vector<uint8_t> ProgramBinary(GpuName program) override {
        GLint length = 0;
        if (binaryFormats_.empty())
            return {};
        // A binary of length L becomes 4 + L bytes, shrunk if the driver writes fewer. The format
        // goes in front only after the driver has filled the rest.
        glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
        if (length <= 0)
            return {};
        std::vector<uint8_t> binary(sizeof(GLenum) + static_cast<size_t>(length));
        GLenum format = 0;
        GLsizei written = 0;
        glGetProgramBinary(program, length, &written, &format, binary.data() + sizeof format);
        if (written <= 0)
            return {};
        std::memcpy(binary.data(), &format, sizeof format);
        binary.resize(sizeof format + static_cast<size_t>(written));
        return binary;
    }

    GpuName ProgramFromBinary(ShaderStage, const std::vector<uint8_t>& binary) override {
        GLenum format = 0;
        // The binary must hold at least one byte beyond the format.
        if (binary.size() <= sizeof format)
            return 0;
        std::memcpy(&format, binary.data(), sizeof format);
        // A format the driver does not take would raise an error.
        if (std::find(binaryFormats_.begin(), binaryFormats_.end(), static_cast<GLint>(format)) ==
            binaryFormats_.end())
            return 0;
        // Separable, like the programs CreateProgram builds, so it fits the pipeline.
        const GLuint program = glCreateProgram();
        glProgramParameteri(program, GL_PROGRAM_SEPARABLE, GL_TRUE);
        glProgramBinary(program, format, binary.data() + sizeof format,
                        static_cast<GLsizei>(binary.size() - sizeof format));
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        // A refused binary leaves the program unlinked; it is deleted and 0 is returned.
        if (linked == GL_TRUE)
            return program;
        glDeleteProgram(program);
        return 0;
    }

    GpuName CreateVertexFormat(const std::vector<VertexAttribute>& attributes) override {
        GLuint array = 0;
        glCreateVertexArrays(1, &array);
        for (const VertexAttribute& a : attributes) {
            // A format describes layout only; DrawIndexed binds each slot's buffer per draw.
            glEnableVertexArrayAttrib(array, a.location);
            switch (a.type) {
            case AttributeType::float32:
                glVertexArrayAttribFormat(array, a.location, a.components, GL_FLOAT, GL_FALSE,
                                          a.offset);
                break;
            case AttributeType::uint32:
                glVertexArrayAttribIFormat(array, a.location, a.components, GL_UNSIGNED_INT,
                                           a.offset);
                break;
            case AttributeType::uint8:
                glVertexArrayAttribIFormat(array, a.location, a.components, GL_UNSIGNED_BYTE,
                                           a.offset);
                break;
            }
            glVertexArrayAttribBinding(array, a.location, a.slot);
            // The divisor belongs to the slot, so attributes sharing a slot take the per-instance
            // setting of the last one listed.
            glVertexArrayBindingDivisor(array, a.slot, a.perInstance ? 1 : 0);
        }
        return array;
    }

    GpuName CreateBuffer(const void* data, size_t bytes) override {
        // Zero bytes makes no buffer and returns 0.
        if (bytes == 0)
            return 0;
        GLuint buffer = 0;
        glCreateBuffers(1, &buffer);
        std::vector<uint8_t> zeros;
        // Without data, the storage starts zeroed from a temporary vector.
        if (!data) {
            zeros.assign(bytes, 0);
            data = zeros.data();
        }
        // Immutable storage with dynamic updates: its size is fixed here, and UpdateBuffer
        // rewrites it from offset 0.
        glNamedBufferStorage(buffer, static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_STORAGE_BIT);
        return buffer;
    }

    void UpdateBuffer(GpuName buffer, const void* data, size_t bytes) override {
        // bytes must fit within the size given at creation.
        glNamedBufferSubData(buffer, 0, static_cast<GLsizeiptr>(bytes), data);
    }

    GpuName CreateTexture(int width, int height, const uint8_t* rgba,
                          const uint8_t* smaller) override {
        if (width <= 0 || height <= 0)
            return 0;
        GLuint texture = 0;
        glCreateTextures(GL_TEXTURE_2D, 1, &texture);
        // rgba fills level 0. smaller, when given, holds every lower level one after another, each
        // halved and at least 1 × 1.
        const int levels = smaller ? MipLevels(width, height) : 1;
        glTextureStorage2D(texture, levels, GL_RGBA8, width, height);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTextureSubImage2D(texture, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        for (int level = 1; level < levels; ++level) {
            width = std::max(width / 2, 1);
            height = std::max(height / 2, 1);
            glTextureSubImage2D(texture, level, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                                smaller);
            // For a 4 × 2 texture, level 1 is 2 × 1 (8 bytes) and level 2 is 1 × 1 (4 bytes),
            // starting 8 bytes later.
            smaller += static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        }
        return texture;
    }

    void UpdateTexture(GpuName texture, const PixelRect& area, const uint8_t* rgba) override {
        if (area.right <= area.left || area.bottom <= area.top)
            return;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The area runs from left and top up to, but not including, right and bottom.
        glTextureSubImage2D(texture, 0, area.left, area.top, area.right - area.left,
                            area.bottom - area.top, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }

    GpuName CreateRenderTexture(int width, int height) override {
        if (width <= 0 || height <= 0)
            return 0;
        GLuint texture = 0;
        glCreateTextures(GL_TEXTURE_2D, 1, &texture);
        // The driver fills new storage with zeros, most of what making a
        // full-screen target costs, and most targets are never drawn into:
        // the storage comes with the first use.
        unbacked_.push_back({texture, width, height});
        return texture;
    }

    void DeleteProgram(GpuName program) override { glDeleteProgram(program); }
    void DeleteVertexFormat(GpuName format) override { glDeleteVertexArrays(1, &format); }
    void DeleteBuffer(GpuName buffer) override { glDeleteBuffers(1, &buffer); }
    void DeleteTexture(GpuName texture) override {
        // Dropped from the unbacked list first: GL may hand the deleted name to a new texture,
        // which Back would otherwise give this texture's size.
        std::erase_if(unbacked_, [texture](const Unbacked& u) { return u.texture == texture; });
        // A texture still attached would keep drawing into a dead name.
        for (GLenum attachment = 0; attachment < maxDrawTargets; ++attachment)
            if (attached_[attachment] == texture) {
                glNamedFramebufferTexture(drawFramebuffer_, GL_COLOR_ATTACHMENT0 + attachment, 0,
                                          0);
                attached_[attachment] = 0;
            }
        glDeleteTextures(1, &texture);
    }

    void ClearTexture(GpuName texture, const std::array<float, 4>& colour) override {
        // The window's clear honours the scissor test, so the scissor is turned off to clear it
        // whole.
        if (texture == windowTarget) {
            Scissor(std::nullopt);
            glClearNamedFramebufferfv(0, GL_COLOR, 0, colour.data());
            return;
        }
        // Clearing a texture needs storage, so a render texture is backed first.
        Back(texture);
        glClearTexImage(texture, 0, GL_RGBA, GL_FLOAT, colour.data());
    }

    void ClearTextureArea(GpuName texture, const PixelRect& area,
                          const std::array<float, 4>& colour) override {
        if (area.right <= area.left || area.bottom <= area.top)
            return;
        Back(texture);
        // A texture's top row is its first.
        glClearTexSubImage(texture, 0, area.left, area.top, 0, area.right - area.left,
                           area.bottom - area.top, 1, GL_RGBA, GL_FLOAT, colour.data());
    }

    void DrawIndexed(const DrawState& state, uint32_t indexCount, uint32_t startIndex,
                     int32_t baseVertex, uint32_t instanceCount, uint32_t startInstance) override {
        // Nothing is drawn without a vertex program, a vertex format, an index buffer and at least
        // one target. A pixel program of 0 leaves the fragment stage empty.
        if (!state.vertexProgram || !state.vertexFormat || !state.indexBuffer ||
            std::none_of(state.targets.begin(), state.targets.end(),
                         [](GpuName target) { return target != 0; }))
            return;
        BindTargets(state);
        if (!state.clip)
            Scissor(std::nullopt);
        else if (state.targets[0] != windowTarget)
            Scissor(*state.clip);
        else {
            // A clip on the window is given in picture rows; WindowRect maps it onto the
            // drawable's rows and size.
            const auto [drawableWidth, drawableHeight] = DrawableSize();
            Scissor(WindowRect(*state.clip, static_cast<GLsizei>(state.targetWidth),
                               static_cast<GLsizei>(state.targetHeight), drawableWidth,
                               drawableHeight));
        }
        glUseProgramStages(pipeline_, GL_VERTEX_SHADER_BIT, state.vertexProgram);
        glUseProgramStages(pipeline_, GL_FRAGMENT_SHADER_BIT, state.pixelProgram);
        glBindVertexArray(state.vertexFormat);
        // Every slot is set, so a slot given 0 unbinds whatever an earlier draw left on this
        // format.
        for (GLuint slot = 0; slot < vertexSlots; ++slot)
            glVertexArrayVertexBuffer(state.vertexFormat, slot, state.vertexBuffers[slot], 0,
                                      static_cast<GLsizei>(state.strides[slot]));
        glVertexArrayElementBuffer(state.vertexFormat, state.indexBuffer);
        // The constant buffer always sits at uniform binding 0.
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, state.constantBuffer);
        for (GLuint unit = 0; unit < textureSlots; ++unit) {
            // Each sampled texture is backed first, so a render texture sampled before it is drawn
            // into still has storage.
            Back(state.textures[unit]);
            glBindTextureUnit(unit, state.textures[unit]);
        }
        for (GLuint target = 0; target < 8; ++target) {
            const TargetBlend& blend = state.blend.targets[target];
            glBlendEquationi(target, GL_FUNC_ADD);
            // Colour uses the state's factors; alpha always adds source and destination.
            glBlendFuncSeparatei(target, GlFactor(blend.source), GlFactor(blend.destination),
                                 GL_ONE, GL_ONE);
        }
        // Every rasterizer state culls back faces, as the pipeline's default does.
        glEnable(GL_CULL_FACE);
        // Without a rasterizer state, the draw is filled.
        const bool wireframe = state.hasRasterizer && state.rasterizer.wireframe;
        glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
        const GLenum mode = state.topology == Topology::lineList ? GL_LINES : GL_TRIANGLES;
        // Indices are 32-bit, so the offset is startIndex × 4: starting at index 6 reads from byte
        // 24.
        glDrawElementsInstancedBaseVertexBaseInstance(
            mode, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * 4),
            static_cast<GLsizei>(instanceCount), baseVertex, startInstance);
    }

    void Present(int syncInterval) override {
        // swapInterval_ starts at -2, so the first Present sets the interval unless it asks for
        // -2.
        if (syncInterval != swapInterval_) {
            SDL_GL_SetSwapInterval(syncInterval);
            swapInterval_ = syncInterval;
        }
        SDL_GL_SwapWindow(window_);
    }

    std::vector<uint8_t> ReadTexture(GpuName texture, uint32_t width, uint32_t height) override {
        // A texture is read at level 0 whole, bounded by the buffer's size.
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        if (texture != windowTarget) {
            Back(texture);
            glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                              static_cast<GLsizei>(pixels.size()), pixels.data());
            return pixels;
        }
        // The back buffer: a hidden window has no front one to read. After a
        // swap it still holds the frame shown where the driver copies it to
        // the window (Mesa's software renderer does); elsewhere it is
        // undefined until the next frame is drawn.
        const auto [drawableWidth, drawableHeight] = DrawableSize();
        // Only what the drawable holds is read; the rest of the buffer stays zero.
        const GLsizei w = std::min(static_cast<GLsizei>(width), drawableWidth);
        const GLsizei h = std::min(static_cast<GLsizei>(height), drawableHeight);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // Rows keep a stride of width pixels even when fewer are read, so each row lands in its
        // own place in pixels.
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(width));
        // The window's y counts up from the bottom, so y = drawableHeight − h reads its top h
        // rows.
        glReadnPixels(0, drawableHeight - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                      static_cast<GLsizei>(pixels.size()), pixels.data());
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        // The window's rows run bottom first.
        const size_t row = static_cast<size_t>(width) * 4;
        const size_t rows = static_cast<size_t>(std::max(h, 0));
        const auto rowStart = [&](size_t y) {
            return pixels.begin() + static_cast<std::ptrdiff_t>(y * row);
        };
        // Only the h rows read are flipped: with 3 rows, rows 0 and 2 swap and row 1 stays.
        for (size_t top = 0; top < rows / 2; ++top)
            std::swap_ranges(rowStart(top), rowStart(top + 1), rowStart(rows - 1 - top));
        return pixels;
    }

  private:
    // Binds the window or the shared framebuffer, sets the clip origin and viewport to match, and
    // attaches the state's targets.
    void BindTargets(const DrawState& state) {
        if (state.targets[0] == windowTarget) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // The window's origin is at the bottom, while every picture here
            // keeps its top row first: the window's rows are drawn upside
            // down. The viewport stretches the picture over the window, should
            // the two sizes differ for a frame of a mode switch.
            SetClipOrigin(GL_UPPER_LEFT);
            const auto [drawableWidth, drawableHeight] = DrawableSize();
            glViewport(0, 0, drawableWidth, drawableHeight);
            return;
        }
        SetClipOrigin(GL_LOWER_LEFT);
        glViewport(0, 0, static_cast<GLsizei>(state.targetWidth),
                   static_cast<GLsizei>(state.targetHeight));
        GLenum buffers[maxDrawTargets];
        for (GLenum i = 0; i < maxDrawTargets; ++i) {
            // Attachments change only where they differ from attached_, which mirrors the
            // framebuffer.
            if (attached_[i] != state.targets[i]) {
                glNamedFramebufferTexture(drawFramebuffer_, GL_COLOR_ATTACHMENT0 + i,
                                          state.targets[i], 0);
                attached_[i] = state.targets[i];
            }
            // A slot with no target draws nowhere.
            buffers[i] = state.targets[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
            Back(state.targets[i]);
        }
        glNamedFramebufferDrawBuffers(drawFramebuffer_, maxDrawTargets, buffers);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer_);
    }

    // The window's rows run bottom first, and its picture is stretched over
    // it should the two sizes differ (for a frame of a mode switch): the
    // rectangle of a width x height picture, in the window's own rows.
    static PixelRect WindowRect(const PixelRect& rect, GLsizei width, GLsizei height,
                                GLsizei drawableWidth, GLsizei drawableHeight) {
        // Scales a coordinate from the picture to the drawable, rounding outwards. An 800 × 600
        // picture shown on 1600 × 1200 with a clip from row 100 to row 200 gives window rows 1200
        // − 400 = 800 up to 1200 − 200 = 1000, counted from the bottom. Left edges round down and
        // right edges round up.
        const auto across = [](int at, GLsizei from, GLsizei to, bool up) {
            const double scaled = static_cast<double>(at) * to / std::max<GLsizei>(from, 1);
            return static_cast<int>(up ? std::ceil(scaled) : std::floor(scaled));
        };
        return {across(rect.left, width, drawableWidth, false),
                drawableHeight - across(rect.bottom, height, drawableHeight, true),
                across(rect.right, width, drawableWidth, true),
                drawableHeight - across(rect.top, height, drawableHeight, false)};
    }

    // rect in the bound target's rows, first row first; none: everywhere.
    void Scissor(const std::optional<PixelRect>& rect) {
        // scissoring_ mirrors the enable flag, so the test is toggled only on a change.
        if (!rect) {
            if (scissoring_)
                glDisable(GL_SCISSOR_TEST);
            scissoring_ = false;
            return;
        }
        if (!scissoring_)
            glEnable(GL_SCISSOR_TEST);
        scissoring_ = true;
        // Width and height are clamped at 0 for a rectangle given inside out.
        glScissor(rect->left, rect->top, std::max(rect->right - rect->left, 0),
                  std::max(rect->bottom - rect->top, 0));
    }

    void SetClipOrigin(GLenum origin) {
        // Changed only when it differs; clipOrigin_ starts at GL's default, lower-left.
        if (origin != clipOrigin_) {
            glClipControl(origin, GL_NEGATIVE_ONE_TO_ONE);
            clipOrigin_ = origin;
        }
    }

    std::pair<GLsizei, GLsizei> DrawableSize() const {
        int w = 0, h = 0;
        // In pixels, which on a high-density display may exceed the window's size in points.
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return {w, h};
    }

    // Gives a render texture its storage if it has none yet.
    void Back(GLuint texture) {
        // Most textures are not on the list, and an empty list costs nothing to check.
        if (unbacked_.empty() || texture == 0)
            return;
        const auto found =
            std::find_if(unbacked_.begin(), unbacked_.end(),
                         [texture](const Unbacked& u) { return u.texture == texture; });
        if (found == unbacked_.end())
            return;
        // One level of RGBA8, at the size given when the texture was made.
        glTextureStorage2D(texture, 1, GL_RGBA8, found->width, found->height);
        unbacked_.erase(found);
    }

    struct Unbacked {
        GLuint texture;
        GLsizei width;
        GLsizei height;
    };

    SDL_Window* window_;
    SDL_GLContext context_;
    GLuint pipeline_ = 0;
    GLuint drawFramebuffer_ = 0;
    GLuint sampler_ = 0;
    GLint maxTextureSize_ = 0;
    std::vector<GLint> binaryFormats_;
    // Colour attachment i of drawFramebuffer_, or 0 when there is none.
    std::array<GpuName, maxDrawTargets> attached_{};
    int swapInterval_ = -2;
    GLenum clipOrigin_ = GL_LOWER_LEFT;
    bool scissoring_ = false;
    std::vector<Unbacked> unbacked_;
};

// The driver libraries the context brought in stay loaded until the process
// ends: they keep process-wide state that does not survive being unloaded
// and loaded again by the next window.
void PinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // For each loaded object with a name (the program itself has none), a NOLOAD dlopen
            // finds it without loading it, and NODELETE keeps it from ever being unloaded.
            if (info->dlpi_name && info->dlpi_name[0] != '\0')
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

} // namespace

GpuErrorReporter SetGpuErrorReporter(GpuErrorReporter reporter) {
    InstalledReporter& installed = Installed();
    std::lock_guard lock(installed.mutex);
    // Swapped under the lock, so the previous reporter is returned.
    std::swap(installed.reporter, reporter);
    return reporter;
}

bool HasGpuErrorReporter() {
    return CurrentReporter() != nullptr;
}

std::unique_ptr<Gpu> CreateGlGpu(SDL_Window* window) {
    // Read once here: a debug context is asked for only when a reporter is installed now, and only
    // then are errors routed to it.
    const bool reportErrors = HasGpuErrorReporter();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, reportErrors ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        throw std::runtime_error(std::string("OpenGL 4.5 context: ") + SDL_GetError());
    // epoxy gives the version times ten, so 45 means 4.5.
    if (SDL_GL_MakeCurrent(window, context) != 0 || epoxy_gl_version() < 45) {
        // The context is deleted before throwing, since no GlGpu owns it yet.
        SDL_GL_DeleteContext(context);
        throw std::runtime_error("OpenGL 4.5 is not available");
    }
    // Done after the context is current, once its driver libraries have been loaded.
    PinLoadedLibraries();
    if (reportErrors)
        ReportErrorsOfThisContext();
    // The GlGpu owns the context from here, and its destructor deletes it.
    return std::make_unique<GlGpu>(window, context);
}

} // namespace Trel::platform
