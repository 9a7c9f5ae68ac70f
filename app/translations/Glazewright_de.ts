<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>InputFeedback</name>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>Only Latin-1 characters can be stored here</source>
        <translation>Hier können nur Latin-1-Zeichen gespeichert werden</translation>
    </message>
</context>
<context>
    <name>FileProgress</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>DocumentActions</name>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Rückgängig: %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Wiederholen: %1</translation>
    </message>
</context>
<context>
    <name>GraphDock</name>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>Export graph...</source>
        <translation>Graph exportieren...</translation>
    </message>
    <message>
        <source>Shader graph</source>
        <translation>Shader-Graph</translation>
    </message>
    <message>
        <source>Move '%1'</source>
        <translation>'%1' verschieben</translation>
    </message>
</context>
<context>
    <name>GraphScene</name>
    <message>
        <source>Another element carries the same token %1.</source>
        <translation>Ein anderes Element trägt dasselbe Token %1.</translation>
    </message>
    <message>
        <source>More than one element carries the token %1.</source>
        <translation>Mehr als ein Element trägt das Token %1.</translation>
    </message>
    <message>
        <source>No element carries the token %1.</source>
        <translation>Kein Element trägt das Token %1.</translation>
    </message>
    <message>
        <source>The picture could not be drawn.</source>
        <translation>Das Bild konnte nicht gezeichnet werden.</translation>
    </message>
    <message>
        <source>Unknown picture type &quot;%1&quot;: use .svg or .png.</source>
        <translation>Unbekannte Bildart &quot;%1&quot;: bitte .svg oder .png verwenden.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Export graph</source>
        <translation>Graph exportieren</translation>
    </message>
    <message>
        <source>SVG pictures (*.svg);;PNG pictures (*.png);;Graphviz text (*.dot)</source>
        <translation>SVG-Bilder (*.svg);;PNG-Bilder (*.png);;Graphviz-Text (*.dot)</translation>
    </message>
    <message>
        <source>The graph could not be exported: %1</source>
        <translation>Der Graph konnte nicht exportiert werden: %1</translation>
    </message>
    <message>
        <source>Find...</source>
        <translation>Suchen...</translation>
    </message>
    <message>
        <source>Expand all</source>
        <translation>Alle aufklappen</translation>
    </message>
    <message>
        <source>Collapse all</source>
        <translation>Alle zuklappen</translation>
    </message>
    <message>
        <source>Copy value</source>
        <translation>Wert kopieren</translation>
    </message>
    <message>
        <source>Copy label</source>
        <translation>Bezeichnung kopieren</translation>
    </message>
    <message>
        <source>Copy path</source>
        <translation>Pfad kopieren</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Revert to the saved file and lose your changes?</source>
        <translation>Zur gespeicherten Datei zurückkehren und Ihre Änderungen verwerfen?</translation>
    </message>
    <message>
        <source>Open Recent</source>
        <translation>Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>%1 no longer exists and was removed from the recent files.</source>
        <translation>%1 ist nicht mehr vorhanden und wurde aus den zuletzt geöffneten Dateien entfernt.</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 ist bereits vorhanden.
Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>About Glazewright</source>
        <translation>Über Glazewright</translation>
    </message>
    <message>
        <source>About Glazewright...</source>
        <translation>Über Glazewright...</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>%1 wird geöffnet...</translation>
    </message>
    <message>
        <source>Saving %1...</source>
        <translation>%1 wird gespeichert...</translation>
    </message>
    <message>
        <source>The open was cancelled.</source>
        <translation>Das Öffnen wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The save was cancelled.</source>
        <translation>Das Speichern wurde abgebrochen.</translation>
    </message>
    <message>
        <source>Error reading file</source>
        <translation>Fehler beim Lesen der Datei</translation>
    </message>
    <message>
        <source>Error writing to file. This might be due to write-protection or another application having it open.</source>
        <translation>Fehler beim Schreiben der Datei. Dies könnte daran liegen, dass die Datei schreibgeschützt oder bereits in einer anderen Anwendung geöffnet ist.</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Exit without saving your changes?</source>
        <translation>Die Anwendung verlassen ohne zu speichern?</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Goto next &apos;ImageFilePath&apos;</source>
        <translation>Gehe zum nächsten &apos;ImageFilePath&apos;&apos;</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Open file without saving your changes?</source>
        <translation>Datei öffnen ohne zu speichern?</translation>
    </message>
    <message>
        <source>Open...</source>
        <translation>Öffnen...</translation>
    </message>
    <message>
        <source>Kelmora XMAT files (*._xmat)</source>
        <translation>Kelmora XMAT-Dateien (*._xmat)</translation>
    </message>
    <message>
        <source>Kelmora material files (*._xmat)</source>
        <translation>Kelmora-Materialdateien (*._xmat)</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Speichern unter...</translation>
    </message>
    <message>
        <source>Export as JSON...</source>
        <translation>Als JSON exportieren...</translation>
    </message>
    <message>
        <source>Select JSON file to export to</source>
        <translation>Wählen Sie die JSON-Datei für den Export aus</translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation>JSON-Dateien (*.json)</translation>
    </message>
    <message>
        <source>Select Kelmora material file to open</source>
        <translation>Wählen Sie die zu öffnende Kelmora-Materialdatei aus</translation>
    </message>
    <message>
        <source>Select Kelmora material file to save</source>
        <translation>Wählen Sie die zu speichernde Kelmora Material-Datei</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;/p&gt;&lt;b&gt;Glazewright Varor (rev. 1)&lt;/b&gt; (March 26th 2011)&lt;div style=&quot;text-indent:16px;&quot;&gt;Written by the Glazewright developers, for everyone who shapes the look of Kelmora.&lt;/div&gt;&lt;p&gt;Support: see the &lt;a href=&quot;README.md&quot;&gt;README&lt;/a&gt; that comes with the program.&lt;/p&gt;&lt;p&gt;Thanks to everyone who tried the editor on their materials and told us what went wrong.&lt;/p&gt;&lt;p&gt;&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;/p&gt;&lt;b&gt;Glazewright Varor (rev. 1)&lt;/b&gt; (26. März 2011)&lt;div style=&quot;text-indent:16px;&quot;&gt;Written by the Glazewright developers, for everyone who shapes the look of Kelmora.&lt;/div&gt;&lt;p&gt;Support: see the &lt;a href=&quot;README.md&quot;&gt;README&lt;/a&gt; that comes with the program.&lt;/p&gt;&lt;p&gt;Thanks to everyone who tried the editor on their materials and told us what went wrong.&lt;/p&gt;&lt;p&gt;&lt;/p&gt;</translation>
    </message>
    <message>
        <source>New...</source>
        <translation>Neu...</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>Start a new material without saving your changes?</source>
        <translation>Ein neues Material beginnen, ohne die Änderungen zu speichern?</translation>
    </message>
    <message>
        <source>New material</source>
        <translation>Neues Material</translation>
    </message>
    <message>
        <source>Shader of the new material:</source>
        <translation>Shader des neuen Materials:</translation>
    </message>
</context>
<context>
    <name>QApplication</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mitteilung</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
</context>
<context>
    <name>QtTreePropertyBrowser</name>
    <message>
        <source>Property</source>
        <translation>Eigenschaft</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
</context>
<context>
    <name>MaterialDocument</name>
    <message>
        <source>Change &apos;%1&apos;</source>
        <translation>&apos;%1&apos; ändern</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>Abgebrochen.</translation>
    </message>
</context>
<context>
    <name>PropertyFindBar</name>
    <message>
        <source>No matches</source>
        <translation>Keine Treffer</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Find in labels, values and hints</source>
        <translation>In Bezeichnungen, Werten und Hinweisen suchen</translation>
    </message>
    <message>
        <source>Previous match (Shift+Enter)</source>
        <translation>Vorheriger Treffer (Umschalt+Eingabe)</translation>
    </message>
    <message>
        <source>Next match (Enter)</source>
        <translation>Nächster Treffer (Eingabe)</translation>
    </message>
    <message>
        <source>Close the find bar (Escape)</source>
        <translation>Suchleiste schließen (Esc)</translation>
    </message>
</context>
<context>
    <name>PropertyRowTexts</name>
    <message>
        <source>%1-bit signed, %2 to %3</source>
        <translation>%1 Bit mit Vorzeichen, %2 bis %3</translation>
    </message>
    <message>
        <source>%1-bit unsigned, %2 to %3</source>
        <translation>%1 Bit ohne Vorzeichen, %2 bis %3</translation>
    </message>
    <message>
        <source>Whole number, %1 to %2</source>
        <translation>Ganze Zahl, %1 bis %2</translation>
    </message>
    <message>
        <source>Enumeration</source>
        <translation>Aufzählung</translation>
    </message>
    <message>
        <source>32-bit floating point</source>
        <translation>32-Bit-Gleitkommazahl</translation>
    </message>
    <message>
        <source>True or False</source>
        <translation>Wahr oder Falsch</translation>
    </message>
    <message>
        <source>Date and time</source>
        <translation>Datum und Uhrzeit</translation>
    </message>
    <message>
        <source>GUID</source>
        <translation>GUID</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message numerus="yes">
        <source>%n items</source>
        <translation>
            <numerusform>%n Eintrag</numerusform>
            <numerusform>%n Einträge</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ShapeActions</name>
    <message>
        <source>Add element...</source>
        <translation>Element hinzufügen...</translation>
    </message>
    <message>
        <source>Add property...</source>
        <translation>Eigenschaft hinzufügen...</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplizieren</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>This material has no element list.</source>
        <translation>Dieses Material hat keine Elementliste.</translation>
    </message>
    <message>
        <source>Choose an element or a property first.</source>
        <translation>Bitte zuerst ein Element oder eine Eigenschaft wählen.</translation>
    </message>
    <message>
        <source>Only an element or a property object takes properties.</source>
        <translation>Nur ein Element oder ein Eigenschaftsobjekt nimmt Eigenschaften auf.</translation>
    </message>
    <message>
        <source>The object has every property its template offers.</source>
        <translation>Das Objekt hat schon alle Eigenschaften seiner Vorlage.</translation>
    </message>
    <message>
        <source>Add property</source>
        <translation>Eigenschaft hinzufügen</translation>
    </message>
    <message>
        <source>Property:</source>
        <translation>Eigenschaft:</translation>
    </message>
    <message>
        <source>Choose what to duplicate first.</source>
        <translation>Bitte zuerst wählen, was dupliziert werden soll.</translation>
    </message>
    <message>
        <source>Choose what to delete first.</source>
        <translation>Bitte zuerst wählen, was gelöscht werden soll.</translation>
    </message>
    <message>
        <source>Only shader elements are copied as elements.</source>
        <translation>Nur Shader-Elemente werden als Elemente kopiert.</translation>
    </message>
    <message>
        <source>Copied '%1'.</source>
        <translation>'%1' kopiert.</translation>
    </message>
    <message>
        <source>Copied %1 elements.</source>
        <translation>%1 Elemente kopiert.</translation>
    </message>
    <message>
        <source>Only shader elements can be cut.</source>
        <translation>Nur Shader-Elemente können ausgeschnitten werden.</translation>
    </message>
    <message>
        <source>Choose what to move first.</source>
        <translation>Bitte zuerst wählen, was verschoben werden soll.</translation>
    </message>
</context>
<context>
    <name>MaterialShape</name>
    <message>
        <source>This material has no element list.</source>
        <translation>Dieses Material hat keine Elementliste.</translation>
    </message>
    <message>
        <source>item %1</source>
        <translation>Eintrag %1</translation>
    </message>
    <message>
        <source>There is no template for this element.</source>
        <translation>Für dieses Element gibt es keine Vorlage.</translation>
    </message>
    <message>
        <source>'%1' is no shader element.</source>
        <translation>'%1' ist kein Shader-Element.</translation>
    </message>
    <message>
        <source>Add '%1'</source>
        <translation>'%1' hinzufügen</translation>
    </message>
    <message>
        <source>No element is selected.</source>
        <translation>Kein Element ist gewählt.</translation>
    </message>
    <message>
        <source>Delete '%1'</source>
        <translation>'%1' löschen</translation>
    </message>
    <message>
        <source>Delete %1 elements</source>
        <translation>%1 Elemente löschen</translation>
    </message>
    <message>
        <source>Duplicate '%1'</source>
        <translation>'%1' duplizieren</translation>
    </message>
    <message>
        <source>Duplicate %1 elements</source>
        <translation>%1 Elemente duplizieren</translation>
    </message>
    <message>
        <source>The clipboard holds no elements: %1</source>
        <translation>Die Zwischenablage enthält keine Elemente: %1</translation>
    </message>
    <message>
        <source>Paste '%1'</source>
        <translation>'%1' einfügen</translation>
    </message>
    <message>
        <source>Paste %1 elements</source>
        <translation>%1 Elemente einfügen</translation>
    </message>
    <message>
        <source>Only a property list takes properties.</source>
        <translation>Nur eine Eigenschaftsliste nimmt Eigenschaften auf.</translation>
    </message>
    <message>
        <source>The object has a property '%1' already.</source>
        <translation>Das Objekt hat bereits eine Eigenschaft '%1'.</translation>
    </message>
    <message>
        <source>Add property '%1'</source>
        <translation>Eigenschaft '%1' hinzufügen</translation>
    </message>
    <message>
        <source>Nothing to delete here.</source>
        <translation>Hier gibt es nichts zu löschen.</translation>
    </message>
    <message>
        <source>Delete property '%1'</source>
        <translation>Eigenschaft '%1' löschen</translation>
    </message>
    <message>
        <source>Delete %1</source>
        <translation>%1 löschen</translation>
    </message>
    <message>
        <source>Nothing to duplicate here.</source>
        <translation>Hier gibt es nichts zu duplizieren.</translation>
    </message>
    <message>
        <source>An object holds each property once; add another with Add property.</source>
        <translation>Ein Objekt enthält jede Eigenschaft nur einmal; weitere mit Eigenschaft hinzufügen.</translation>
    </message>
    <message>
        <source>Duplicate %1</source>
        <translation>%1 duplizieren</translation>
    </message>
    <message>
        <source>The entry is first already.</source>
        <translation>Der Eintrag steht bereits an erster Stelle.</translation>
    </message>
    <message>
        <source>The entry is last already.</source>
        <translation>Der Eintrag steht bereits an letzter Stelle.</translation>
    </message>
    <message>
        <source>Move '%1' up</source>
        <translation>'%1' nach oben</translation>
    </message>
    <message>
        <source>Move '%1' down</source>
        <translation>'%1' nach unten</translation>
    </message>
    <message>
        <source>There is no such element.</source>
        <translation>Dieses Element gibt es nicht.</translation>
    </message>
    <message>
        <source>'%1' takes texture coordinates, and '%2' is a colour source.</source>
        <translation>'%1' nimmt Texturkoordinaten, '%2' ist aber eine Farbquelle.</translation>
    </message>
    <message>
        <source>'%1' takes a colour, and '%2' gives texture coordinates.</source>
        <translation>'%1' nimmt eine Farbe, '%2' liefert aber Texturkoordinaten.</translation>
    </message>
    <message>
        <source>Connect '%1'</source>
        <translation>'%1' verbinden</translation>
    </message>
    <message>
        <source>Disconnect '%1'</source>
        <translation>'%1' trennen</translation>
    </message>
</context>
<context>
    <name>TemplateLibrary</name>
    <message>
        <source>Unknown kind of material '%1' (known: %2).</source>
        <translation>Unbekannte Materialart '%1' (bekannt: %2).</translation>
    </message>
    <message>
        <source>There is no template for '%1'.</source>
        <translation>Für '%1' gibt es keine Vorlage.</translation>
    </message>
</context>
<context>
    <name>ElementClassChooser</name>
    <message>
        <source>Search element classes</source>
        <translation>Elementklassen suchen</translation>
    </message>
</context>
</TS>
