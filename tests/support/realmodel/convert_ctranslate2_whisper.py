#!/usr/bin/env python3
"""Converts a Whisper model in CTranslate2's layout (model.bin beside tokenizer.json) into
whisper.cpp's ggml file: float16 matrices and convolution kernels, float32 biases, norms and
positional tables, the Slaney mel filter bank and the byte-level vocabulary.

Usage: convert_ctranslate2_whisper.py MODEL_FOLDER OUTPUT_FILE

Needs nothing beyond the Python standard library. Writes OUTPUT_FILE through a temporary file
in the same folder, so an existing output is always a whole model.
"""

import array
import json
import math
import os
import re
import struct
import sys
import tempfile

GGML_MAGIC = 0x67676D6C
FILE_TYPE_MOSTLY_F16 = 1
GGML_TYPE_F32 = 0
GGML_TYPE_F16 = 1

# CTranslate2's data type ids.
CT2_FLOAT32, CT2_INT8, CT2_INT16, CT2_INT32, CT2_FLOAT16 = 0, 1, 2, 3, 4
CT2_ITEM_SIZE = {CT2_FLOAT32: 4, CT2_INT8: 1, CT2_INT16: 2, CT2_INT32: 4, CT2_FLOAT16: 2}
CT2_BINARY_VERSION = 6
CT2_SPEC_NAME = "WhisperSpec"

SAMPLE_RATE = 16000
FFT_SIZE = 400


class ConversionError(Exception):
    pass


class Variable:
    def __init__(self, name, shape, dtype, data):
        self.name = name
        self.shape = shape
        self.dtype = dtype
        self.data = data  # raw little-endian bytes

    def scalar(self):
        if self.shape:
            raise ConversionError(f"{self.name}: expected a scalar, found shape {self.shape}")
        formats = {CT2_INT8: "<b", CT2_INT16: "<h", CT2_INT32: "<i", CT2_FLOAT32: "<f", CT2_FLOAT16: "<e"}
        return struct.unpack(formats[self.dtype], self.data)[0]

    def floats(self):
        """The values as a list of Python floats (float16 or float32 storage)."""
        count = len(self.data) // CT2_ITEM_SIZE[self.dtype]
        if self.dtype == CT2_FLOAT16:
            return list(struct.unpack(f"<{count}e", self.data))
        if self.dtype == CT2_FLOAT32:
            return list(struct.unpack(f"<{count}f", self.data))
        raise ConversionError(f"{self.name}: quantized weights (type {self.dtype}) are not supported")


class Reader:
    def __init__(self, data):
        self.data = data
        self.offset = 0

    def take(self, size):
        if self.offset + size > len(self.data):
            raise ConversionError(f"model.bin ends early at byte {self.offset} (needs {size} more)")
        chunk = self.data[self.offset : self.offset + size]
        self.offset += size
        return chunk

    def unpack(self, fmt):
        return struct.unpack("<" + fmt, self.take(struct.calcsize("<" + fmt)))[0]

    def string(self):
        # A uint16 length that counts the trailing NUL, then the bytes.
        length = self.unpack("H")
        raw = self.take(length)
        if not raw.endswith(b"\0"):
            raise ConversionError(f"unterminated string at byte {self.offset - length}")
        return raw[:-1].decode("utf-8")


def read_model(path):
    with open(path, "rb") as file:
        reader = Reader(file.read())
    version = reader.unpack("I")
    if version != CT2_BINARY_VERSION:
        raise ConversionError(f"model.bin has binary version {version}, expected {CT2_BINARY_VERSION}")
    spec = reader.string()
    if spec != CT2_SPEC_NAME:
        raise ConversionError(f"model.bin holds a {spec}, not a {CT2_SPEC_NAME}")
    reader.unpack("I")  # spec revision
    variables = {}
    for _ in range(reader.unpack("I")):
        name = reader.string()
        rank = reader.unpack("B")
        shape = [reader.unpack("I") for _ in range(rank)]
        dtype = reader.unpack("B")
        size = reader.unpack("I")
        if dtype not in CT2_ITEM_SIZE:
            raise ConversionError(f"{name}: unknown data type {dtype}")
        expected = math.prod(shape) * CT2_ITEM_SIZE[dtype]
        if size != expected:
            raise ConversionError(f"{name}: {size} bytes for shape {shape}, expected {expected}")
        variables[name] = Variable(name, shape, dtype, reader.take(size))
    for _ in range(reader.unpack("I")):
        alias, target = reader.string(), reader.string()
        if target not in variables:
            raise ConversionError(f"alias {alias} names the missing variable {target}")
        variables[alias] = variables[target]
    if reader.offset != len(reader.data):
        raise ConversionError(f"model.bin has {len(reader.data) - reader.offset} unread bytes at its end")
    return variables


def bytes_to_unicode():
    """GPT-2's table from byte values to the printable characters tokenizer.json uses."""
    printable = list(range(ord("!"), ord("~") + 1)) + list(range(ord("¡"), ord("¬") + 1))
    printable += list(range(ord("®"), ord("ÿ") + 1))
    characters = printable[:]
    extra = 0
    for byte in range(256):
        if byte not in printable:
            printable.append(byte)
            characters.append(256 + extra)
            extra += 1
    return {chr(character): byte for byte, character in zip(printable, characters)}


def read_vocabulary(path):
    """The raw bytes of every token below <|endoftext|>, in id order."""
    with open(path, encoding="utf-8") as file:
        tokenizer = json.load(file)
    vocab = tokenizer["model"]["vocab"]
    end_of_text = vocab.get("<|endoftext|>")
    for added in tokenizer.get("added_tokens", []):
        if added["content"] == "<|endoftext|>":
            end_of_text = added["id"]
    if end_of_text is None:
        raise ConversionError("tokenizer.json has no <|endoftext|> token")
    to_byte = bytes_to_unicode()
    tokens = [None] * end_of_text
    for text, index in vocab.items():
        if index < end_of_text:
            try:
                tokens[index] = bytes(to_byte[character] for character in text)
            except KeyError as error:
                raise ConversionError(f"token {index} holds a character outside the byte table: {error}")
    missing = [index for index, token in enumerate(tokens) if token is None]
    if missing:
        raise ConversionError(f"tokenizer.json lacks {len(missing)} token ids, the first {missing[0]}")
    return tokens


def mel_filters(mels, sample_rate=SAMPLE_RATE, fft_size=FFT_SIZE):
    """Triangular filters on the Slaney mel scale with Slaney (area) normalisation, computed as
    librosa.filters.mel(sr, n_fft, n_mels) does, row-major mels x bins."""

    def hz_to_mel(hz):
        linear_step, log_start_hz = 200.0 / 3, 1000.0
        log_start_mel, log_step = log_start_hz / linear_step, math.log(6.4) / 27.0
        return log_start_mel + math.log(hz / log_start_hz) / log_step if hz >= log_start_hz else hz / linear_step

    def mel_to_hz(mel):
        linear_step, log_start_hz = 200.0 / 3, 1000.0
        log_start_mel, log_step = log_start_hz / linear_step, math.log(6.4) / 27.0
        return log_start_hz * math.exp(log_step * (mel - log_start_mel)) if mel >= log_start_mel else linear_step * mel

    bins = fft_size // 2 + 1
    frequencies = [sample_rate / 2 * b / (bins - 1) for b in range(bins)]
    top = hz_to_mel(sample_rate / 2)
    edges = [mel_to_hz(top * i / (mels + 1)) for i in range(mels + 2)]
    filters = []
    for m in range(mels):
        lower, centre, upper = edges[m], edges[m + 1], edges[m + 2]
        norm = 2.0 / (upper - lower)
        for hz in frequencies:
            rising = (hz - lower) / (centre - lower)
            falling = (upper - hz) / (upper - centre)
            filters.append(max(0.0, min(rising, falling)) * norm)
    return bins, filters


def as_float32(variable):
    return struct.pack(f"<{math.prod(variable.shape)}f", *variable.floats())


def as_float16(variable):
    if variable.dtype == CT2_FLOAT16:
        return variable.data
    values = variable.floats()
    return struct.pack(f"<{len(values)}e", *values)


class Tensor:
    def __init__(self, name, shape, half, data):
        self.name = name
        self.shape = shape  # outermost dimension first, as CTranslate2 and PyTorch count them
        self.half = half
        self.data = data


def row_slice(variable, part, parts):
    """Rows part/parts of a fused linear layer's weight or bias, as a new variable."""
    rows = variable.shape[0]
    if rows % parts:
        raise ConversionError(f"{variable.name}: {rows} rows do not split into {parts}")
    count = rows // parts
    row_bytes = len(variable.data) // rows
    data = variable.data[part * count * row_bytes : (part + 1) * count * row_bytes]
    return Variable(f"{variable.name}[{part}/{parts}]", [count] + variable.shape[1:], variable.dtype, data)


class Converter:
    def __init__(self, variables):
        self.variables = variables
        self.tensors = []

    def get(self, name):
        if name not in self.variables:
            raise ConversionError(f"model.bin has no variable {name}")
        return self.variables[name]

    def matrix(self, name, variable):
        self.tensors.append(Tensor(name, variable.shape, True, as_float16(variable)))

    def vector(self, name, variable, shape=None):
        self.tensors.append(Tensor(name, shape or variable.shape, False, as_float32(variable)))

    def norm(self, name, source):
        self.vector(name + ".weight", self.get(source + "/gamma"))
        self.vector(name + ".bias", self.get(source + "/beta"))

    def linear(self, name, weight, bias):
        self.matrix(name + ".weight", weight)
        if bias is not None:
            self.vector(name + ".bias", bias)

    def attention(self, prefix, source, fused_query):
        """One attention block: self-attention has Q, K, V fused in linear_0 and the output in
        linear_1; cross-attention has Q in linear_0, K and V fused in linear_1 and the output
        in linear_2. Keys have no bias in whisper.cpp (the fused key bias is zero)."""
        if fused_query:
            weight, bias = self.get(source + "/linear_0/weight"), self.get(source + "/linear_0/bias")
            query = (row_slice(weight, 0, 3), row_slice(bias, 0, 3))
            key = row_slice(weight, 1, 3)
            key_bias = row_slice(bias, 1, 3)
            value = (row_slice(weight, 2, 3), row_slice(bias, 2, 3))
            out = "linear_1"
        else:
            query = (self.get(source + "/linear_0/weight"), self.get(source + "/linear_0/bias"))
            weight, bias = self.get(source + "/linear_1/weight"), self.get(source + "/linear_1/bias")
            key = row_slice(weight, 0, 2)
            key_bias = row_slice(bias, 0, 2)
            value = (row_slice(weight, 1, 2), row_slice(bias, 1, 2))
            out = "linear_2"
        if any(x != 0.0 for x in key_bias.floats()):
            raise ConversionError(f"{source}: the key projection has a bias, which whisper.cpp cannot hold")
        self.linear(prefix + ".query", *query)
        self.linear(prefix + ".key", key, None)
        self.linear(prefix + ".value", *value)
        self.linear(prefix + ".out", self.get(f"{source}/{out}/weight"), self.get(f"{source}/{out}/bias"))

    def feed_forward(self, prefix, source):
        self.norm(prefix + "mlp_ln", source + "/layer_norm")
        self.linear(prefix + "mlp.0", self.get(source + "/linear_0/weight"), self.get(source + "/linear_0/bias"))
        self.linear(prefix + "mlp.2", self.get(source + "/linear_1/weight"), self.get(source + "/linear_1/bias"))

    def layers(self, side):
        pattern = re.compile(rf"^{side}/layer_(\d+)/")
        found = {int(match.group(1)) for match in map(pattern.match, self.variables) if match}
        if found != set(range(len(found))):
            raise ConversionError(f"{side} layers are not numbered 0..n-1: {sorted(found)}")
        return len(found)

    def convert(self):
        for flag, expected in (("decoder/scale_embeddings", 0), ("decoder/pre_norm", 1)):
            if flag in self.variables and self.get(flag).scalar() != expected:
                raise ConversionError(f"{flag} is {self.get(flag).scalar()}, whisper.cpp needs {expected}")

        encoder_layers, decoder_layers = self.layers("encoder"), self.layers("decoder")
        audio_positions = self.get("encoder/position_encodings/encodings")
        text_positions = self.get("decoder/position_encodings/encodings")
        embeddings = self.get("decoder/embeddings/weight")
        conv1 = self.get("encoder/conv1/weight")
        width = audio_positions.shape[1]
        if text_positions.shape[1] != width or embeddings.shape[1] != width:
            raise ConversionError("the encoder and the decoder differ in width")
        hyper = {
            "vocabulary": embeddings.shape[0],
            "audio_context": audio_positions.shape[0],
            "audio_state": width,
            "audio_heads": self.get("encoder/num_heads").scalar(),
            "audio_layers": encoder_layers,
            "text_context": text_positions.shape[0],
            "text_state": width,
            "text_heads": self.get("decoder/num_heads").scalar(),
            "text_layers": decoder_layers,
            "mels": conv1.shape[1],
        }

        self.vector("encoder.positional_embedding", audio_positions)
        self.matrix("encoder.conv1.weight", conv1)
        self.vector("encoder.conv1.bias", self.get("encoder/conv1/bias"), [width, 1])
        self.matrix("encoder.conv2.weight", self.get("encoder/conv2/weight"))
        self.vector("encoder.conv2.bias", self.get("encoder/conv2/bias"), [width, 1])
        for layer in range(encoder_layers):
            prefix, source = f"encoder.blocks.{layer}.", f"encoder/layer_{layer}/"
            self.norm(prefix + "attn_ln", source + "self_attention/layer_norm")
            self.attention(prefix + "attn", source + "self_attention", fused_query=True)
            self.feed_forward(prefix, source + "ffn")
        self.norm("encoder.ln_post", "encoder/layer_norm")

        self.vector("decoder.positional_embedding", text_positions)
        self.matrix("decoder.token_embedding.weight", embeddings)
        for layer in range(decoder_layers):
            prefix, source = f"decoder.blocks.{layer}.", f"decoder/layer_{layer}/"
            self.norm(prefix + "attn_ln", source + "self_attention/layer_norm")
            self.attention(prefix + "attn", source + "self_attention", fused_query=True)
            self.norm(prefix + "cross_attn_ln", source + "attention/layer_norm")
            self.attention(prefix + "cross_attn", source + "attention", fused_query=False)
            self.feed_forward(prefix, source + "ffn")
        self.norm("decoder.ln", "decoder/layer_norm")
        return hyper


def write_ggml(path, hyper, tokens, tensors):
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    handle, temporary = tempfile.mkstemp(dir=folder, prefix=".converting-")
    try:
        with os.fdopen(handle, "wb") as out:
            header = [hyper[key] for key in ("vocabulary", "audio_context", "audio_state", "audio_heads",
                                             "audio_layers", "text_context", "text_state", "text_heads",
                                             "text_layers", "mels")]
            out.write(struct.pack("<12i", GGML_MAGIC, *header, FILE_TYPE_MOSTLY_F16))
            bins, filters = mel_filters(hyper["mels"])
            out.write(struct.pack("<2i", hyper["mels"], bins))
            out.write(array.array("f", filters).tobytes() if sys.byteorder == "little"
                      else struct.pack(f"<{len(filters)}f", *filters))
            out.write(struct.pack("<i", len(tokens)))
            for token in tokens:
                out.write(struct.pack("<i", len(token)))
                out.write(token)
            for tensor in tensors:
                name = tensor.name.encode("ascii")
                dims = list(reversed(tensor.shape))  # ggml counts the innermost dimension first
                out.write(struct.pack(f"<3i{len(dims)}i", len(dims), len(name),
                                      GGML_TYPE_F16 if tensor.half else GGML_TYPE_F32, *dims))
                out.write(name)
                out.write(tensor.data)
        os.chmod(temporary, 0o644)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def main(arguments):
    if len(arguments) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    folder, output = arguments[1], arguments[2]
    try:
        variables = read_model(os.path.join(folder, "model.bin"))
        tokens = read_vocabulary(os.path.join(folder, "tokenizer.json"))
        converter = Converter(variables)
        hyper = converter.convert()
        write_ggml(output, hyper, tokens, converter.tensors)
    except (ConversionError, OSError, ValueError, KeyError) as error:
        print(f"convert_ctranslate2_whisper: {error}", file=sys.stderr)
        return 1
    print(f"convert_ctranslate2_whisper: wrote {output} ({len(converter.tensors)} tensors, "
          f"{len(tokens)} tokens, {hyper})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
