// The window as a web page: the calculate and finish buttons, the keyboard
// rules of the boxes and buttons, the drawing of the result area, the error
// box and the decimal separator. The calculation and the result area's
// layout run in the module (the core and the window's description in
// WebAssembly, createRootsModule), which the build puts before this in the
// page's one script; the page measures the texts for it.
(function () {
  // Strict inside the function: the script as a whole starts with the module.
  'use strict';

  const kApplicationTitle = 'roots';

  // ---- The decimal separator: the decimal sign of the browser's language
  // when it is one byte of UTF-8, "." otherwise.
  //   "de-DE" -> ","    "en-US" -> "."    "ar-EG" ("٫", two bytes) -> "."
  function decimalSeparatorFor(language) {
    let sign = '';
    try {
      const part = new Intl.NumberFormat(language).formatToParts(1.5).find((p) => p.type === 'decimal');
      if (part) sign = part.value;
    } catch (e) {
      // An unknown language tag: the fallback.
    }
    return sign.length === 1 && sign.charCodeAt(0) < 0x80 ? sign : '.';
  }

  // ---- The module: texts in, the outcome out.
  const kStatus = ['roots', 'noroots', 'error'];
  // The module keeps input buffers up to this size (its kKeptRoom).
  const kKeptRoom = 64 * 1024;

  // Texts the module's memory cannot hold.
  class TextTooLarge extends Error {}
  const kTextTooLarge = 'The texts are too large to calculate.';

  class Calculator {
    constructor(module) {
      this.module = module;
      this.encoder = new TextEncoder();
      this.decoder = new TextDecoder('utf-16le');
      // The module's input buffer, asked for again only when a call needs
      // more room than it has.
      this.inputStart = 0;
      this.inputRoom = 0;
      // decode()'s working arrays, one per length: apply takes a plain array
      // quickest, and one of the right length needs no truncating.
      this.unitArrays = [];
      this.kindNames = [0, 1, 2, 3].map((kind) => this.textOf(module._roots_error_kind_name(kind)));
    }

    // { status: "roots" | "noroots" | "error", kind: "EZeroDivide" or "", text }
    // where text is the result area's text or the error's message.
    solve(textA, textB, textC, separator) {
      const module = this.module;
      const room = 3 * (textA.length + textB.length + textC.length);  // UTF-8 needs at most 3 bytes per UTF-16 unit
      const start = this.input(room);
      const heap = module.HEAPU8;  // after the call: memory may have grown
      const lengthA = this.encode(textA, heap, start, start + room);
      const lengthB = this.encode(textB, heap, start + lengthA, start + room);
      const lengthC = this.encode(textC, heap, start + lengthA + lengthB, start + room);
      const address = module._roots_solve(lengthA, lengthB, lengthC, separator.charCodeAt(0));
      if (address === 0) throw new TextTooLarge();
      const words = module.HEAPU32;
      const at = address >>> 2;
      const status = words[at];
      return {
        status: kStatus[status],
        kind: status === 2 ? this.kindNames[words[at + 1]] : '',
        text: this.decode(words[at + 2], words[at + 3]),
      };
    }

    // The input buffer with room for bytes bytes. The module gives a large
    // buffer back when a small text comes after it.
    input(bytes) {
      if (bytes > this.inputRoom || (this.inputRoom > kKeptRoom && bytes <= kKeptRoom)) {
        this.inputStart = this.module._roots_input_buffer(bytes);
        this.inputRoom = this.inputStart === 0 ? 0 : bytes;
        if (this.inputStart === 0) throw new TextTooLarge();
      }
      return this.inputStart;
    }

    // Writes text as UTF-8 at heap[at...]; returns the number of bytes. The
    // coefficient texts are nearly always ASCII, which needs no encoder.
    encode(text, heap, at, end) {
      for (let i = 0; i < text.length; ++i) {
        const unit = text.charCodeAt(i);
        if (unit >= 0x80) return this.encoder.encodeInto(text, heap.subarray(at, end)).written;
        heap[at + i] = unit;
      }
      return text.length;
    }

    // The error box's text: the message with its full stop where one
    // belongs, and where it quotes a coefficient text ([begin, end) in code
    // units, or null).
    errorDisplayText(message) {
      const bytes = this.encoder.encode(message);
      const start = this.input(bytes.length);
      this.module.HEAPU8.set(bytes, start);  // after the call: memory may have grown
      const address = this.module._roots_error_display_text(bytes.length);
      const text = this.textOf(address);
      const words = this.module.HEAPU32;
      const at = address >>> 2;
      return { text, quote: words[at + 5] > words[at + 4] ? [words[at + 4], words[at + 5]] : null };
    }

    textOf(address) {
      if (address === 0) throw new TextTooLarge();
      const words = this.module.HEAPU32;
      const at = address >>> 2;
      return this.decode(words[at + 2], words[at + 3]);
    }

    // A long text with no unit above U+00FF is made as a one-byte string,
    // which the browser lays out about twice as fast as the decoder's
    // two-byte one (a long message in the error box).
    decodeLong(units) {
      for (let i = 0; i < units.length; ++i) {
        if (units[i] > 0xFF) return this.decoder.decode(units);
      }
      const parts = [];
      for (let i = 0; i < units.length; i += 8192) {
        parts.push(String.fromCharCode.apply(null, units.subarray(i, i + 8192)));
      }
      return parts.join('');
    }

    // The string of the count UTF-16 code units at address. Short texts (every
    // result text, most messages) are made here, which is much quicker than a
    // TextDecoder call.
    decode(address, count) {
      const units = this.module.HEAPU16;
      const start = address >>> 1;
      if (count > 256) return this.decodeLong(units.subarray(start, start + count));
      let array = this.unitArrays[count];
      if (array === undefined) array = this.unitArrays[count] = new Array(count).fill(0);
      for (let i = 0; i < count; ++i) array[i] = units[start + i];
      return String.fromCharCode.apply(null, array);
    }
  }

  function loadCalculator() {
    // The module is compiled at once from the bytes its script holds (no
    // fetch, which the page's policy forbids); it is ready when its promise
    // resolves. A failure, thrown or rejected, rejects the promise.
    return Promise.resolve().then(() => {
      const module = createRootsModule();
      return module.ready || module;
    }).then((module) => new Calculator(module));
  }

  // ---- The result area: the module lays out its caption (lines at CR, LF or
  // CR LF, words wrapped at spaces, a word wider than the area alone on its
  // line, tabs to stops every eight average character widths, "&x" an
  // underlined x, the lines below the area cut off), measuring each text with
  // the page's measure in the area's own font; the page places the lines.

  // Widths as the browser draws the text in the area: a canvas in the area's
  // computed font, rounded to whole pixels as the window's measure is.
  let measureOverride = null;  // the tests' made-up font, if they set one
  function measureFor(element) {
    if (measureOverride) return measureOverride;
    const style = getComputedStyle(element);
    const context = document.createElement('canvas').getContext('2d');
    // The canvas takes the stretch as a keyword only, apart from the font.
    context.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const stretches = { '50%': 'ultra-condensed', '62.5%': 'extra-condensed', '75%': 'condensed',
      '87.5%': 'semi-condensed', '100%': 'normal', '112.5%': 'semi-expanded', '125%': 'expanded',
      '150%': 'extra-expanded', '200%': 'ultra-expanded' };
    if ('fontStretch' in context) context.fontStretch = stretches[style.fontStretch] || 'normal';
    const width = (text) => Math.round(context.measureText(text).width);
    return { width, tabStop: 8 * width('x'), lineHeight: parseFloat(style.lineHeight) };
  }

  // The module's layout of text for the element: [{ top, runs: [{ x, text }], underlined }]
  // with underlined the runs' character positions, per run.
  function layoutIn(module, element, text) {
    const measure = measureFor(element);
    module.measureText = measure.width;
    const buffer = module._roots_caption_buffer(text.length) >>> 1;
    const units = module.HEAPU16;
    for (let i = 0; i < text.length; ++i) units[buffer + i] = text.charCodeAt(i);
    const words = module.HEAPU32;
    let at = module._roots_result_area_layout(element.clientWidth, element.clientHeight, measure.lineHeight,
      measure.tabStop) >>> 2;
    const texts = module._roots_result_area_texts() >>> 1;
    const textOf = (start, length) => String.fromCharCode.apply(null, module.HEAPU16.subarray(texts + start, texts + start + length));
    const lines = [];
    const count = words[at++];
    for (let index = 0; index < count; ++index) {
      const lineStart = words[at++];
      at++;  // the line's length: the runs hold all of its text but the tabs
      const runs = [];
      for (let r = words[at++]; r > 0; --r) {
        const x = words[at++];
        const start = words[at++];
        const length = words[at++];
        runs.push({ x, start, text: textOf(lineStart + start, length) });
      }
      const underlined = [];
      for (let u = words[at++]; u > 0; --u) underlined.push(words[at++]);
      lines.push({ top: index * measure.lineHeight, runs, underlined });
    }
    return lines;
  }

  // The area draws its lines itself; screen readers hear a new text through
  // announcement, a live region holding it as one text.
  class ResultArea {
    constructor(element, announcement) {
      this.element = element;
      this.announcement = announcement;
      this.caption = '';
      this.module = null;
    }

    // Assigning the text it already shows changes nothing.
    setCaption(text) {
      if (text === this.caption) return;
      this.caption = text;
      this.announcement.textContent = text;
      const lines = text === '' ? [] : layoutIn(this.module, this.element, text);
      const drawn = lines.map((line) => {
        const div = document.createElement('div');
        div.className = 'line';
        div.style.top = `${line.top}px`;
        for (const run of line.runs) {
          const span = document.createElement('span');
          span.className = 'run';
          span.style.left = `${run.x}px`;
          appendWithUnderlines(span, run.text, line.underlined.filter((p) => p >= run.start && p < run.start + run.text.length).map((p) => p - run.start));
          div.append(span);
        }
        return div;
      });
      this.element.replaceChildren(...drawn);
    }

    // Nothing left to announce: a live region that comes back into view (the
    // page, when a modal box closes) is read again.
    silence() {
      this.announcement.textContent = '';
    }
  }

  function appendWithUnderlines(parent, text, underlined) {
    let from = 0;
    for (const position of underlined) {
      if (position > from) parent.append(text.slice(from, position));
      const u = document.createElement('u');
      u.textContent = text[position];
      parent.append(u);
      from = position + 1;
    }
    if (from < text.length) parent.append(text.slice(from));
  }

  // ---- The page.
  const byId = (id) => document.getElementById(id);
  const windowElement = byId('Window');
  const ended = byId('Ended');
  const client = byId('Form1');
  const boxes = [...client.querySelectorAll('input')];
  const buttons = [...client.querySelectorAll('button')];
  // The controls that Tab visits, in the order of the window's description.
  const tabOrder = [...client.querySelectorAll('[data-tab-order]')]
    .sort((a, b) => Number(a.dataset.tabOrder) - Number(b.dataset.tabOrder));
  const errorBox = byId('ErrorBox');
  const resultArea = new ResultArea(byId('Label4'), byId('ResultAnnouncement'));
  const initialTexts = boxes.map((box) => box.value);

  let separator = decimalSeparatorFor(navigator.language);
  let calculator = null;       // the module, loading: a promise
  let readyCalculator = null;  // the module, once loaded
  // The window as it was when the error box opened: the focus goes back there.
  let focusBeforeError = null;

  // The settings-change refresh: the next calculation reads and shows numbers
  // with the new separator; texts already in the boxes stay as they are.
  window.addEventListener('languagechange', () => {
    separator = decimalSeparatorFor(navigator.language);
  });

  // AutoSelect: a box that gets the focus by any means but a mouse click has
  // its whole text selected. The click's focus comes within its press, so the
  // mark lasts only until that focus: a press that ends outside the box (a
  // drag) leaves nothing behind for the next focus by keyboard.
  for (const box of boxes) {
    let clicked = false;
    box.addEventListener('mousedown', () => { clicked = document.activeElement !== box; });
    box.addEventListener('focus', () => {
      if (!clicked) box.select();
      clicked = false;
    });
    box.addEventListener('blur', () => { clicked = false; });
  }

  // Only the boxes and the buttons take the focus: a press on a caption, on
  // the result area, on the empty face or on the title bar leaves it where it was.
  windowElement.addEventListener('mousedown', (event) => {
    if (!tabOrder.some((control) => control.contains(event.target))) event.preventDefault();
  });

  // Tab goes round the tab order (Edit1, Edit2, Edit3, Button1, Button2 and
  // back to Edit1), never out of the window.
  windowElement.addEventListener('keydown', (event) => {
    if (event.key !== 'Tab' || event.ctrlKey || event.altKey || event.metaKey) return;
    const at = tabOrder.indexOf(document.activeElement);
    if (at < 0) return;
    const next = (at + (event.shiftKey ? tabOrder.length - 1 : 1)) % tabOrder.length;
    event.preventDefault();
    tabOrder[next].focus();
  });

  // A button clicks on its own for Enter and Space; Enter with Shift, Ctrl
  // or Alt clicks nothing.
  for (const button of buttons) {
    button.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' && (event.shiftKey || event.ctrlKey || event.altKey || event.metaKey)) {
        event.preventDefault();
      }
    });
  }

  // proc007: the calculate button. Once the module is there it runs at once;
  // a click before that waits for it.
  function proc007() {
    const texts = boxes.map((box) => box.value);
    const usedSeparator = separator;
    if (readyCalculator) {
      solveAndShow(readyCalculator, texts, usedSeparator);
      return;
    }
    // Not if the program has ended or started again meanwhile.
    const pending = calculator;
    pending.then((ready) => {
      if (calculator === pending && !windowElement.hidden) solveAndShow(ready, texts, usedSeparator);
    }, () => {});
  }

  function solveAndShow(ready, texts, usedSeparator) {
    resultArea.module = ready.module;
    let outcome;
    let message;
    try {
      outcome = ready.solve(texts[0], texts[1], texts[2], usedSeparator);
      if (outcome.status === 'error') message = ready.errorDisplayText(outcome.text);
    } catch (error) {
      if (!(error instanceof TextTooLarge)) {
        // The module itself ended (its memory ran out within the
        // calculation): a fresh one for the next click, the texts kept.
        console.error(error);
        restartModule();
      }
      showError(kTextTooLarge);
      return;
    }
    if (message !== undefined) {
      showError(message.text, message.quote);
      return;
    }
    resultArea.setCaption(outcome.text);
  }

  // The error box: modal for the whole page, titled with the application
  // title, one OK button; Enter, Space, Esc and OK dismiss it, and the focus
  // goes back to where it was.
  // The quoted coefficient text of a conversion error in a <bdi>: direction
  // controls in it (U+202E) then reorder only it, not the rest of the
  // message. Display only: the box's text, and so its copy, stay the same.
  function showIsolated(element, text, quote) {
    if (quote) {
      const quoted = document.createElement('bdi');
      quoted.textContent = text.slice(quote[0], quote[1]);
      element.replaceChildren(text.slice(0, quote[0]), quoted, text.slice(quote[1]));
    } else {
      element.textContent = text;
    }
  }

  // quote: where the text quotes a coefficient text, or null.
  function showError(text, quote = null) {
    focusBeforeError = document.activeElement;
    resultArea.silence();
    byId('ErrorBoxTitle').textContent = kApplicationTitle;
    showIsolated(byId('ErrorBoxText'), text, quote);
    errorBox.showModal();
    byId('ErrorBoxOK').focus();
  }

  byId('ErrorBoxOK').addEventListener('click', () => errorBox.close());
  // OK is the box's only control: Tab stays on it. Enter and Space answer
  // the box wherever its focus is (a click on its text gives the focus to
  // the dialog itself); on OK they are the button's own.
  errorBox.addEventListener('keydown', (event) => {
    if (event.key === 'Tab') {
      event.preventDefault();
      byId('ErrorBoxOK').focus();
      return;
    }
    const answers = (event.key === 'Enter' || event.key === ' ') &&
      !(event.shiftKey || event.ctrlKey || event.altKey || event.metaKey);
    if (answers && event.target !== byId('ErrorBoxOK')) {
      event.preventDefault();  // nor a click on the control the focus goes back to
      errorBox.close();
    }
  });
  errorBox.addEventListener('close', () => {
    const target = focusBeforeError;
    focusBeforeError = null;
    if (target && target.isConnected && target !== document.body) target.focus();
  });

  // Button2Click: the program ends. A page cannot close its own tab, so it
  // says that it has ended and offers to start again.
  function Button2Click() {
    document.documentElement.dataset.ready = 'false';
    windowElement.hidden = true;
    ended.hidden = false;
    byId('Restart').focus();
  }

  // Starting (again) is a fresh run: the initial texts, an empty result area,
  // a new module with its values at zero.
  const kLoadFailure = 'The calculation could not be started in this browser. Reload the page to try again.';

  function start() {
    restartModule();
    boxes.forEach((box, i) => { box.value = initialTexts[i]; });
    resultArea.setCaption('');
    ended.hidden = true;
    windowElement.hidden = false;
    boxes[0].focus();
    boxes[0].select();
  }

  function restartModule() {
    document.documentElement.dataset.ready = 'false';
    readyCalculator = null;
    const loading = loadCalculator();
    calculator = loading;
    loading.then((ready) => {
      if (calculator !== loading) return;  // started again meanwhile
      readyCalculator = ready;
      resultArea.module = ready.module;
      markInteractive();
    }, (error) => {
      // A browser without WebAssembly, or a damaged module: say so in the box,
      // in words for the user; the details go to the console.
      console.error(error);
      if (calculator === loading) showError(kLoadFailure);
    });
  }

  byId('Restart').addEventListener('click', () => {
    separator = decimalSeparatorFor(navigator.language);
    start();
  });

  // Each button runs the handler the window's description names for it.
  const handlers = { proc007, Button2Click };
  for (const button of buttons) button.addEventListener('click', handlers[button.dataset.onClick]);

  function markInteractive() {
    if (!windowElement.hidden) document.documentElement.dataset.ready = 'true';
    performance.mark('roots-interactive');
  }

  start();

  // For the tests and the benchmarks: the calculator, the separator and the
  // result area's caption, as the window's own code sees them.
  window.rootsPage = {
    calculator: () => calculator,
    separator: () => separator,
    decimalSeparatorFor,
    setResultCaption: (text) => resultArea.setCaption(text),
    // The calculate button's work on these texts, for texts too long to type.
    calculate: (a, b, c) => solveAndShow(readyCalculator, [a, b, c], separator),
    // { width(text), tabStop, lineHeight } in place of the area's font; null: the font again.
    setMeasure: (measure) => { measureOverride = measure; },
  };
})();
