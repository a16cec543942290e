// The window as a web page: the calculate and finish buttons, the keyboard
// rules of the boxes and buttons, the drawing of the result area, the error
// box and the decimal separator. The calculation runs in the module
// (roots-module.js, the core in WebAssembly).
'use strict';

(function () {
  const kApplicationTitle = 'roots';
  const kLineHeight = 24;  // pixels between the result area's lines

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
      const words = module.HEAPU32;
      const at = address >>> 2;
      const status = words[at];
      return {
        status: kStatus[status],
        kind: status === 2 ? this.kindNames[words[at + 1]] : '',
        text: this.decode(words[at + 2], words[at + 3]),
      };
    }

    // The input buffer with room for bytes bytes.
    input(bytes) {
      if (bytes > this.inputRoom) {
        this.inputStart = this.module._roots_input_buffer(bytes);
        this.inputRoom = bytes;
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

    // The error box's text: the message with its full stop where one belongs.
    errorDisplayText(message) {
      const bytes = this.encoder.encode(message);
      const start = this.input(bytes.length);
      this.module.HEAPU8.set(bytes, start);  // after the call: memory may have grown
      return this.textOf(this.module._roots_error_display_text(bytes.length));
    }

    textOf(address) {
      const words = this.module.HEAPU32;
      const at = address >>> 2;
      return this.decode(words[at + 2], words[at + 3]);
    }

    // The string of the count UTF-16 code units at address. Short texts (every
    // result text, most messages) are made here, which is much quicker than a
    // TextDecoder call.
    decode(address, count) {
      const units = this.module.HEAPU16;
      const start = address >>> 1;
      if (count > 256) return this.decoder.decode(units.subarray(start, start + count));
      let array = this.unitArrays[count];
      if (array === undefined) array = this.unitArrays[count] = new Array(count).fill(0);
      for (let i = 0; i < count; ++i) array[i] = units[start + i];
      return String.fromCharCode.apply(null, array);
    }
  }

  function loadCalculator() {
    return createRootsModule().then((module) => new Calculator(module));
  }

  // ---- The result area's layout: lines at CR, LF or CR LF, words wrapped at
  // spaces, a word wider than the area alone on its line (the area cuts it),
  // tabs to stops every eight average character widths, "&x" an underlined x.
  // With every character 10 pixels wide and a width of 40:
  //   "ab cd"      -> "ab", "cd"
  //   "abcdef gh"  -> "abcdef", "gh"
  //   "x1= 1\rx2= 2" (width 80) -> "x1= 1", "x2= 2"

  function paragraphsOf(text) {
    const paragraphs = [];
    let start = 0;
    for (let i = 0; i < text.length; ++i) {
      const ch = text[i];
      if (ch !== '\r' && ch !== '\n') continue;
      paragraphs.push(text.slice(start, i));
      if (ch === '\r' && text[i + 1] === '\n') ++i;
      start = i + 1;
    }
    if (start < text.length) paragraphs.push(text.slice(start));
    return paragraphs;
  }

  // { text, underlined: [positions] } with "&x" -> underlined x, "&&" -> "&".
  function applyPrefixRule(paragraph) {
    let text = '';
    const underlined = [];
    for (let i = 0; i < paragraph.length; ++i) {
      if (paragraph[i] !== '&') {
        text += paragraph[i];
        continue;
      }
      if (++i === paragraph.length) break;
      if (paragraph[i] !== '&') underlined.push(text.length);
      text += paragraph[i];
    }
    return { text, underlined };
  }

  function nextTabStop(x, measure) {
    return Math.floor(x / measure.tabStop) * measure.tabStop + measure.tabStop;
  }

  // The stretches of a line between tabs, each with the x it starts at.
  function splitAtTabStops(line, measure) {
    const runs = [];
    let x = 0;
    let start = 0;
    for (;;) {
      const tab = line.indexOf('\t', start);
      const piece = line.slice(start, tab < 0 ? line.length : tab);
      if (piece !== '') runs.push({ x, start, text: piece });
      if (tab < 0) return runs;
      x = nextTabStop(x + measure.width(piece), measure);
      start = tab + 1;
    }
  }

  function lineWidth(line, measure) {
    const runs = splitAtTabStops(line, measure);
    if (runs.length === 0) return 0;
    const last = runs[runs.length - 1];
    // A line that ends in a tab ends at that tab's stop.
    if (line.endsWith('\t')) return nextTabStop(last.x + measure.width(last.text), measure);
    return last.x + measure.width(last.text);
  }

  function skipSpaces(text, i) {
    while (i < text.length && text[i] === ' ') ++i;
    return i;
  }

  function skipWord(text, i) {
    while (i < text.length && text[i] !== ' ') ++i;
    return i;
  }

  function slice(paragraph, start, end) {
    return {
      text: paragraph.text.slice(start, end),
      underlined: paragraph.underlined.filter((p) => p >= start && p < end).map((p) => p - start),
    };
  }

  // Greedy filling: a line takes words while it fits; the spaces where it
  // breaks are dropped. Spaces before the first word stay.
  function wrapParagraph(paragraph, width, measure, lines) {
    const text = paragraph.text;
    let lineStart = 0;
    let lineEnd = skipWord(text, skipSpaces(text, 0));
    for (;;) {
      const wordStart = skipSpaces(text, lineEnd);
      if (wordStart === text.length) break;
      const wordEnd = skipWord(text, wordStart);
      if (lineWidth(text.slice(lineStart, wordEnd), measure) > width) {
        lines.push(slice(paragraph, lineStart, lineEnd));
        lineStart = wordStart;
      }
      lineEnd = wordEnd;
    }
    lines.push(slice(paragraph, lineStart, lineEnd));
  }

  function resultAreaLayout(text, width, measure) {
    const lines = [];
    for (const paragraph of paragraphsOf(text)) wrapParagraph(applyPrefixRule(paragraph), width, measure, lines);
    return lines;
  }

  // Widths as the browser draws the text in the area: measured on a hidden
  // probe inside it, so font, stretch and kerning are those of the lines.
  function measureFor(element) {
    const probe = document.createElement('span');
    probe.className = 'run';
    probe.style.visibility = 'hidden';
    element.append(probe);
    const width = (text) => {
      probe.textContent = text;
      return probe.getBoundingClientRect().width;
    };
    const tabStop = 8 * width('x');
    return { width, tabStop, done: () => probe.remove() };
  }

  class ResultArea {
    constructor(element) {
      this.element = element;
      this.caption = '';
    }

    // Assigning the text it already shows changes nothing.
    setCaption(text) {
      if (text === this.caption) return;
      this.caption = text;
      const measure = measureFor(this.element);
      const lines = resultAreaLayout(text, this.element.clientWidth, measure);
      const runs = lines.map((line) => splitAtTabStops(line.text, measure));
      measure.done();
      const drawn = lines.map((line, index) => {
        const div = document.createElement('div');
        div.className = 'line';
        div.style.top = `${index * kLineHeight}px`;
        for (const run of runs[index]) {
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
  const boxes = [byId('Edit1'), byId('Edit2'), byId('Edit3')];
  const Button1 = byId('Button1');
  const Button2 = byId('Button2');
  const errorBox = byId('ErrorBox');
  const resultArea = new ResultArea(byId('Label4'));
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
  // its whole text selected.
  for (const box of boxes) {
    let clicked = false;
    box.addEventListener('mousedown', () => { clicked = document.activeElement !== box; });
    box.addEventListener('mouseup', () => { clicked = false; });
    box.addEventListener('focus', () => {
      if (!clicked) box.select();
    });
  }

  // Tab goes round Edit1, Edit2, Edit3, Button1, Button2 and back to Edit1,
  // never out of the window.
  const tabOrder = [...boxes, Button1, Button2];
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
  for (const button of [Button1, Button2]) {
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
    const outcome = ready.solve(texts[0], texts[1], texts[2], usedSeparator);
    if (outcome.status === 'error') {
      showError(ready.errorDisplayText(outcome.text));
      return;
    }
    resultArea.setCaption(outcome.text);
  }

  // The error box: modal for the whole page, titled with the application
  // title, one OK button; Enter, Space, Esc and OK dismiss it, and the focus
  // goes back to where it was.
  function showError(text) {
    focusBeforeError = document.activeElement;
    byId('ErrorBoxTitle').textContent = kApplicationTitle;
    byId('ErrorBoxText').textContent = text;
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
  function start() {
    document.documentElement.dataset.ready = 'false';
    readyCalculator = null;
    const loading = loadCalculator();
    calculator = loading;
    loading.then((ready) => {
      if (calculator !== loading) return;  // started again meanwhile
      readyCalculator = ready;
      markInteractive();
    }, (error) => {
      // A browser without WebAssembly, or a damaged module: say so in the box.
      if (calculator === loading) showError(`The calculation could not be loaded: ${error && error.message ? error.message : error}`);
    });
    boxes.forEach((box, i) => { box.value = initialTexts[i]; });
    resultArea.setCaption('');
    ended.hidden = true;
    windowElement.hidden = false;
    boxes[0].focus();
    boxes[0].select();
  }

  byId('Restart').addEventListener('click', () => {
    separator = decimalSeparatorFor(navigator.language);
    start();
  });

  Button1.addEventListener('click', proc007);
  Button2.addEventListener('click', Button2Click);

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
    resultAreaLayout,
  };
})();
